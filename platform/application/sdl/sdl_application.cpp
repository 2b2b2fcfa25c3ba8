// The desktop application: SDL2's event loop on the main thread, one window.
//
// Work from other threads wakes the event wait with an event of our own. The mouse's
// left button is the single touch; keys stand in for the phone's hardware (see
// application.h); the accelerometer reports the tilt keys' reading at its update
// interval.

#include "application/application_backend.h"
#include "window/sdl/sdl_window.h"

#include <platform/accelerometer.h>
#include <platform/desktop.h>
#include <platform/textinput.h>
#include <platform/window.h>

#include <SDL.h>

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {
namespace sdl {

namespace {

// The mouse's touch object: one, reused for every press.
const std::uintptr_t MOUSE_TOUCH = 0x4D4F5553;  // "MOUS"

class SdlApplication final : public Application {
 public:
  SdlApplication();
  ~SdlApplication() override;

  const char* backendName() const override { return "sdl"; }
  std::int64_t currentTimeMicros() const override;

  std::unique_ptr<Window> createWindow(const Rect& frame) override;
  std::unique_ptr<GLView> createGLView(const Rect& frame) override;
  std::unique_ptr<GLContext> createGLContext() override;

  /// The window, while it exists.
  SdlWindow* window() const { return SdlWindow::current(); }

 protected:
  bool waitForEvents(int timeoutMs) override;
  void statusBarOrientationChanged() override;
  void idleTimerChanged() override;

 private:
  void handle(const SDL_Event& event);
  void handleKey(const SDL_KeyboardEvent& key);
  void sampleAccelerometer();
  int msUntilNextSample() const;

  Uint32 m_wakeEvent = 0;
  bool m_mouseDown = false;
  // Tilt keys held: -1, 0 or 1 along the device's x (left, right) and y (back, forward).
  int m_tiltX = 0;
  int m_tiltY = 0;
  Uint64 m_nextSample = 0;  // performance counter of the next accelerometer reading
};

class SdlGLView final : public GLView {
 public:
  explicit SdlGLView(const Rect& frame) : GLView(frame) {}
};

SdlApplication* s_application = nullptr;

// Whether the environment variable that names a display server is set and not empty.
bool isDisplayNamed(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Which of SDL's video drivers to try, when the environment does not say: only those of
// the display servers named. SDL would otherwise also try the others, whose client
// libraries print their own complaints on the terminal when they find no server.
const char* videoDrivers() {
  const bool x11 = isDisplayNamed("DISPLAY"), wayland = isDisplayNamed("WAYLAND_DISPLAY");
  if (x11 && wayland) return "x11,wayland";
  return x11 ? "x11" : "wayland";
}

SdlApplication::SdlApplication() : Application("sdl") {
  if (!desktop::displayAvailable())
    throw ApplicationError("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)");
  // A hint of default priority: SDL_VIDEODRIVER in the environment still wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDrivers());
  // OpenGL ES goes through EGL on X11 as elsewhere.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // A desktop game must not turn the screen saver off unless asked (idle timer).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw ApplicationError(std::string("SDL_Init failed: ") + SDL_GetError());
  m_wakeEvent = SDL_RegisterEvents(1);
  if (m_wakeEvent == static_cast<Uint32>(-1)) {
    SDL_Quit();
    throw ApplicationError("SDL has no user event left");
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  Uint32 wake = m_wakeEvent;
  mainQueue()->setWakeHandler([wake] {
    SDL_Event event{};
    event.type = wake;
    SDL_PushEvent(&event);
  });
  // Text input events come only while a text field has the keyboard, which is the
  // desktop's own: no keyboard is drawn over the screen.
  SDL_StopTextInput();
  TextInput::shared().setPhysicalKeyboard(true);
  TextInput::shared().setActivationHandler([](bool active) {
    if (active)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  });
  s_application = this;
}

SdlApplication::~SdlApplication() {
  finish();
  TextInput::shared().setActivationHandler(nullptr);
  TextInput::shared().setPhysicalKeyboard(false);
  mainQueue()->setWakeHandler(nullptr);
  s_application = nullptr;
  SDL_Quit();
}

std::int64_t SdlApplication::currentTimeMicros() const {
  timeval now{};
  gettimeofday(&now, nullptr);
  return std::int64_t(now.tv_sec) * 1000000 + now.tv_usec;
}

std::unique_ptr<Window> SdlApplication::createWindow(const Rect& frame) {
  if (window()) throw std::logic_error("the desktop has one window; destroy it before making another");
  return std::make_unique<SdlWindow>(*this, frame);
}

std::unique_ptr<GLView> SdlApplication::createGLView(const Rect& frame) { return std::make_unique<SdlGLView>(frame); }

std::unique_ptr<GLContext> SdlApplication::createGLContext() {
  SdlWindow* window = this->window();
  if (!window) {
    setLastError("the desktop's GL context needs the window; make it first");
    return nullptr;
  }
  try {
    return std::make_unique<SdlGLContext>(*window);
  } catch (const std::runtime_error& error) {
    setLastError(error.what());
    return nullptr;
  }
}

int SdlApplication::msUntilNextSample() const {
  const Accelerometer& accelerometer = Accelerometer::shared();
  if (!accelerometer.delegate() || !isLaunched()) return -1;
  Uint64 now = SDL_GetPerformanceCounter();
  if (now >= m_nextSample) return 0;
  return static_cast<int>((m_nextSample - now) * 1000 / SDL_GetPerformanceFrequency()) + 1;
}

bool SdlApplication::waitForEvents(int timeoutMs) {
  int untilSample = msUntilNextSample();
  int wait = timeoutMs;
  if (untilSample >= 0 && (wait < 0 || untilSample < wait)) wait = untilSample;

  bool handled = false;
  SDL_Event event;
  if (wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait)) {
    handle(event);
    handled = true;
    while (SDL_PollEvent(&event)) handle(event);
  }
  if (msUntilNextSample() == 0) {
    sampleAccelerometer();
    handled = true;
  }
  return handled;
}

void SdlApplication::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      terminate(0);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          m_mouseDown = false;
          resignActive();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          becomeActive();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          terminate(0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The window system lost what the window showed. A running game draws its next
          // frame soon enough, but a stopped one draws no more: the last frame again.
          if (window() && window()->context()) window()->context()->redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && window() && isActive()) {
        m_mouseDown = true;
        touchesBegan({window()->touchAt(MOUSE_TOUCH, event.button.x, event.button.y)});
      }
      break;
    case SDL_MOUSEMOTION:
      if (m_mouseDown && window()) touchesMoved({window()->touchAt(MOUSE_TOUCH, event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown && window()) {
        m_mouseDown = false;
        touchesEnded({window()->touchAt(MOUSE_TOUCH, event.button.x, event.button.y)});
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      if (TextInput::shared().active()) TextInput::shared().insertText(event.text.text);
      break;
    default:
      break;  // the wake event among them: waking was all it had to do
  }
}

// The editing key of a text field for a key, when it is one.
bool textKey(SDL_Keycode code, TextKey& key) {
  switch (code) {
    case SDLK_BACKSPACE: key = TextKey::Backspace; return true;
    case SDLK_DELETE: key = TextKey::Delete; return true;
    case SDLK_LEFT: key = TextKey::Left; return true;
    case SDLK_RIGHT: key = TextKey::Right; return true;
    case SDLK_HOME: key = TextKey::Home; return true;
    case SDLK_END: key = TextKey::End; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = TextKey::Return; return true;
    default: return false;
  }
}

void SdlApplication::handleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const SDL_Keycode code = key.keysym.sym;
  if (code == SDLK_ESCAPE) {
    if (!key.repeat) hardwareKey(HardwareKey::Escape, down);
    return;
  }
  // While a text field has the keyboard, the keys type: an editing key (repeated while
  // held) goes to it, and what makes text arrives as SDL_TEXTINPUT. Only the hardware's
  // own volume keys keep their meaning. Releases still count, so that nothing pressed
  // before stays held.
  if (down && TextInput::shared().active() && code != SDLK_VOLUMEUP && code != SDLK_VOLUMEDOWN) {
    TextKey editing;
    if (textKey(code, editing)) TextInput::shared().pressKey(editing);
    return;
  }
  if (key.repeat) return;
  switch (code) {
    case SDLK_VOLUMEUP:
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      hardwareKey(HardwareKey::VolumeUp, down);
      break;
    case SDLK_VOLUMEDOWN:
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      hardwareKey(HardwareKey::VolumeDown, down);
      break;
    case SDLK_LEFT:
      m_tiltX = down ? -1 : (m_tiltX == -1 ? 0 : m_tiltX);
      break;
    case SDLK_RIGHT:
      m_tiltX = down ? 1 : (m_tiltX == 1 ? 0 : m_tiltX);
      break;
    case SDLK_UP:
      m_tiltY = down ? 1 : (m_tiltY == 1 ? 0 : m_tiltY);
      break;
    case SDLK_DOWN:
      m_tiltY = down ? -1 : (m_tiltY == -1 ? 0 : m_tiltY);
      break;
    case SDLK_i:
      if (down) audioInterruption(true);
      break;
    case SDLK_o:
      if (down) audioInterruption(false);
      break;
    default:
      break;
  }
}

void SdlApplication::sampleAccelerometer() {
  // Lying flat, face up, the device reads (0, 0, -1); a held tilt key turns it a
  // quarter turn about that axis, both keys together halfway towards each.
  double x = m_tiltX;
  double y = m_tiltY;
  double length = std::sqrt(x * x + y * y);
  if (length > 1) {
    x /= length;
    y /= length;
  }
  double z = -std::sqrt(std::max(0.0, 1 - x * x - y * y));
  const double interval = Accelerometer::shared().updateInterval();
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  // At most 100 readings a second when no interval is set.
  Uint64 step = static_cast<Uint64>((interval > 0 ? interval : 0.01) * frequency);
  m_nextSample = SDL_GetPerformanceCounter() + (step > 0 ? step : 1);
  accelerate(x, y, z);
}

void SdlApplication::statusBarOrientationChanged() {
  if (SdlWindow* window = this->window()) window->orientationChanged();
}

void SdlApplication::idleTimerChanged() {
  if (isIdleTimerDisabled())
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

std::unique_ptr<Application> create() { return std::make_unique<SdlApplication>(); }

SdlApplication& desktopApplication() {
  if (!s_application) throw std::logic_error("no desktop application exists");
  return *s_application;
}

SdlWindow& desktopWindow() {
  SdlApplication& application = desktopApplication();
  if (!application.window()) throw std::logic_error("the desktop application has no window");
  return *application.window();
}

SdlGLContext& desktopContext() {
  SdlApplication& application = desktopApplication();
  if (!application.window() || !application.window()->context())
    throw std::logic_error("the desktop application has no window with a GL context");
  return *application.window()->context();
}

}  // namespace

const ApplicationBackend applicationBackend = {
    "sdl",
    "desktop: an SDL2 window, OpenGL ES 1.1 through EGL, the mouse as the single touch",
    &create,
};

}  // namespace sdl

namespace desktop {

bool displayAvailable() { return sdl::isDisplayNamed("DISPLAY") || sdl::isDisplayNamed("WAYLAND_DISPLAY"); }

void windowSize(int& width, int& height) {
  sdl::SdlWindow& window = sdl::desktopWindow();
  width = window.pixelWidth();
  height = window.pixelHeight();
}

void windowPosition(int& x, int& y) { SDL_GetWindowPosition(sdl::desktopWindow().handle(), &x, &y); }

PixelRect usableArea() { return sdl::desktopWindow().usableArea(); }

std::string windowTitle() {
  const char* title = SDL_GetWindowTitle(sdl::desktopWindow().handle());
  return title ? title : "";
}

int windowScale() { return sdl::desktopWindow().scale(); }

void queueMouseButton(int x, int y, bool down) {
  sdl::SdlApplication& application = sdl::desktopApplication();
  if (!application.window()) throw std::logic_error("the desktop application has no window");
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = SDL_GetWindowID(application.window()->handle());
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void queueKey(Key key, bool down) {
  sdl::SdlApplication& application = sdl::desktopApplication();
  if (!application.window()) throw std::logic_error("the desktop application has no window");
  static const SDL_Keycode CODES[] = {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_LEFT, SDLK_RETURN, SDLK_PLUS, SDLK_UP, SDLK_RIGHT};
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(application.window()->handle());
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = CODES[static_cast<int>(key)];
  event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
  SDL_PushEvent(&event);
}

void queueText(const std::string& utf8) {
  sdl::SdlApplication& application = sdl::desktopApplication();
  if (!application.window()) throw std::logic_error("the desktop application has no window");
  for (std::size_t at = 0; at < utf8.size();) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(application.window()->handle());
    const std::size_t n = std::min(utf8.size() - at, sizeof event.text.text - 1);
    std::memcpy(event.text.text, utf8.data() + at, n);
    SDL_PushEvent(&event);
    at += n;
  }
}

void queueClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(sdl::desktopWindow().handle());
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

void readWindowPixels(int x, int y, int width, int height, std::uint8_t* rgba) {
  sdl::desktopContext().readWindowPixels(x, y, width, height, rgba);
}

}  // namespace desktop
}  // namespace platform
