#include <framework/AppController.h>

#include <framework/IphoneOSInterface.h>
#include <framework/MyEAGLView.h>
#include <framework/Overlay.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_createContext.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Thread.h>
#include <lang/UTFConverter.h>
#include <pf/AccelerometerImpl.h>
#include <platform/audio_session.h>
#include <platform/folders.h>
#include <platform/headless.h>
#include <platform/runloop.h>

#include "GameCall.h"
#include "StatusBar.h"

#include <cstdio>
#include <string>

namespace {

// Marks a frame as running for its whole length.
struct InFrame {
  bool& flag;
  explicit InFrame(bool& f) : flag(f) { flag = true; }
  ~InFrame() { flag = false; }
};

// The most characters of a frame's exception that the window's title shows.
const std::size_t TITLE_REASON_CHARACTERS = 100;

// The window's title once a frame's exception has stopped the game: base, then that the
// game stopped and why. The reason is shown on one line, as the title bar can: every run
// of white space and control characters becomes one space, a byte that is not UTF-8
// becomes "?", and past TITLE_REASON_CHARACTERS characters it is cut with "...".
std::string stoppedTitle(const std::string& base, const std::string& reason) {
  const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
  std::string shown;
  std::size_t characters = 0;
  bool space = false;
  for (std::size_t at = 0; at < reason.size();) {
    // The whole UTF-8 character at at, or 0 for a byte that starts none.
    int used = 0, code = 0;
    const bool whole = utf8.decode(reason.data() + at, reason.data() + reason.size(), &used, &code) != 0;
    const std::size_t length = whole ? std::size_t(used) : 0;
    const unsigned char lead = static_cast<unsigned char>(reason[at]);
    // White space, the C0 controls, DEL and the C1 controls (U+0080 to U+009F).
    const bool control = lead <= 0x20 || lead == 0x7F || (whole && code >= 0x80 && code < 0xA0);
    if (control) {
      space = !shown.empty();
      at += length ? length : 1;
      continue;
    }
    if (characters + (space ? 1 : 0) >= TITLE_REASON_CHARACTERS) {
      shown += "...";
      break;
    }
    if (space) {
      shown += ' ';
      ++characters;
      space = false;
    }
    shown += length ? reason.substr(at, length) : std::string("?");
    ++characters;
    at += length ? length : 1;
  }
  if (shown.empty()) shown = "unknown exception";
  return base + " - the game stopped: " + shown;
}

}  // namespace

// The frame-loop thread's own state, shared with the controller. The controller marks
// it cancelled; the thread marks it finished as its last act.
struct AppController::LoopThread {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  bool overlay = false;  // runs the overlay's frames, not the App's
  std::thread thread;
};

AppController::AppController()
    : m_oldtime(0),
      m_app(nullptr),
      m_os(nullptr),
      m_self(std::make_shared<AppController*>(this)),
      m_tornDown(false),
      m_inUpdate(false) {}

AppController::~AppController() {
  stopUpdate();
  teardown();
  *m_self = nullptr;
  // Threads still running hold only what they share with nobody but the queue.
  for (auto& loop : m_threads) loop->thread.detach();
}

// ---- Launch -----------------------------------------------------------------------

void AppController::applicationDidFinishLaunching() {
  platform::Application& application = *platform::Application::shared();
  m_mainLoop = nullptr;

  platform::AudioSession& session = platform::AudioSession::shared();
  session.initialize(&AppController::interruptHandler, nullptr);
  session.setCategory(platform::AudioSession::CATEGORY_AMBIENT_SOUND);

  application.setStatusBarHidden(true);
  application.setIdleTimerDisabled(true);

  const platform::Rect bounds = application.mainScreenBounds();

  m_os = new framework::IphoneOSInterface(this);
  m_os->m_defaultDataPath = "";

  // The one documents folder is the platform's: the game's app-data streams take it as
  // their root here (until teardown empties it); the social client, the launch count and
  // the device identifier read it from the platform themselves.
  const lang::String documents(platform::documentsPath().c_str());
  io::AppDataInputStream::setRootPath(documents);
  io::AppDataOutputStream::setRootPath(documents);

  platform::Accelerometer& accelerometer = platform::Accelerometer::shared();
  accelerometer.setUpdateInterval(double(1.f / 30.f));
  accelerometer.setDelegate(this);

  m_os->m_defaultDataPath = platform::bundlePath().c_str();

  m_config.name = "iPhone Application";
  const int screenWidth = static_cast<int>(bounds.width);
  const int screenHeight = static_cast<int>(bounds.height);
  m_config.width = screenWidth;
  m_config.height = screenHeight;
  m_config.bits = 16;
  m_config.fullscreen = true;
  m_config.depthbuffer = false;
  m_config.stencilbuffer = false;
  m_config.captureMouse = false;
  m_config.iconResourceID = 0;
  m_config.orientation = 1;
  m_config.framerate = 60;

  framework::configure(m_config, *m_os);

  m_window = application.createWindow(bounds);

  // The view is laid out as it joins the window, before the rendering context exists:
  // the framebuffer is then made and bound when the context reads the GL state.
  std::string error;
  m_contentView.reset(MyEAGLView::initWithFrameAndParameters(bounds, m_config.bits, m_config.depthbuffer, error));
  if (!m_contentView)
    lang::throwError(gr::GraphicsException(lang::Format("Failed to create the GL view: {0}", error.c_str())));
  m_contentView->view().setMaximumFramesPerSecond(m_config.framerate);
  m_window->addSubview(m_contentView->view());
  if (m_contentView->framebufferStatus() != GL_FRAMEBUFFER_COMPLETE_OES)
    lang::throwError(gr::GraphicsException(
        lang::Format("Failed to make complete framebuffer object, status {0,x}", int(m_contentView->framebufferStatus()))));

  framework::setStatusBarOrientation(m_config.orientation);

  // The screen's size, not the hook's: the context covers the whole view.
  m_context = gr::EGL_createContext(screenWidth, screenHeight,
                                    gr::Context::OrientationType(m_config.orientation), &updateScrFunc);
  m_contentView->setZu3dContext(m_context);
  m_window->makeKeyAndVisible();

  hgr::DefaultResourceManager::set(new hgr::DefaultResourceManager(m_context));

  m_app = framework::init(m_os, m_context);
}

// ---- Lifecycle ----------------------------------------------------------------------

void AppController::applicationDidBecomeActive() {
  if (m_tornDown) return;
  if (m_contentView) m_contentView->forgetSingleTouch();
  if (platform::Application* application = platform::Application::shared())
    m_oldtime = application->currentTimeMicros();
  if (m_held)
    startOverlayLoop();
  else
    startUpdate();
  if (m_app) framework::callGame([&] { m_app->activate(true); });
}

void AppController::applicationWillResignActive() {
  if (m_contentView) m_contentView->forgetSingleTouch();
  stopUpdate();
  stopOverlayLoop();
  if (m_app) framework::callGame([&] { m_app->activate(false); });
}

void AppController::applicationWillTerminate() {
  stopUpdate();
  stopOverlayLoop();
  m_config = framework::App::Configuration();
  teardown();
}

void AppController::teardown() {
  if (m_tornDown) return;
  // From here on no frame runs, whatever a loop thread asks.
  m_tornDown = true;
  retireLoopThreads(true);

  if (m_app) {
    framework::App::deleteApp();
    m_app = nullptr;
  }
  // The scene graph's resources and the rendering context hold GL objects: they go
  // while the view's GL context is still there, with or without an App.
  hgr::Globals::cleanup();
  m_context = nullptr;

  delete m_os;
  m_os = nullptr;

  platform::Accelerometer& accelerometer = platform::Accelerometer::shared();
  if (accelerometer.delegate() == this) accelerometer.setDelegate(nullptr);

  m_contentView.reset();
  m_window.reset();
}

void AppController::accelerometerDidAccelerate(double x, double y, double z) {
  if (!m_context) return;
  pf::AccelerometerImpl::setData(math::float3(float(x), float(y), float(z)), m_context->orientation());
}

void AppController::interruptHandler(void*, unsigned int state) {
  platform::AudioSession& session = platform::AudioSession::shared();
  if (state == platform::AudioSession::BEGIN_INTERRUPTION) {
    lang::Debug::printf("kAudioSessionBeginInterruption\n");
    session.setActive(false);
    if (framework::App* app = framework::App::get()) framework::callGame([&] { app->activateAudio(false); });
  } else if (state == platform::AudioSession::END_INTERRUPTION) {
    lang::Debug::printf("kAudioSessionEndInterruption\n");
    session.setCategory(platform::AudioSession::CATEGORY_AMBIENT_SOUND);
    session.setActive(true);
    if (framework::App* app = framework::App::get()) framework::callGame([&] { app->activateAudio(true); });
  }
}

// ---- Frame loop -----------------------------------------------------------------------

std::shared_ptr<AppController::LoopThread> AppController::startLoop(bool overlay) {
  platform::Application* application = platform::Application::shared();
  if (!application) return nullptr;
  retireLoopThreads(false);
  auto loop = std::make_shared<LoopThread>();
  loop->overlay = overlay;
  loop->thread = std::thread(&AppController::mainloop, loop, application->mainQueue(), m_self);
  m_threads.push_back(loop);
  return loop;
}

void AppController::startUpdate() {
  if (m_mainLoop || m_tornDown) return;
  m_mainLoop = startLoop(false);
  if (m_mainLoop && m_stoppedOnError) {
    m_stoppedOnError = false;
    if (m_window) m_window->setTitle(m_title);
  }
}

void AppController::stopUpdate() {
  if (!m_mainLoop) return;
  m_mainLoop->cancelled = true;
  m_mainLoop = nullptr;
}

void AppController::holdUpdate() {
  stopUpdate();
  m_held = true;
  framework::App* app = framework::App::get();
  if (framework::Overlay* overlay = app ? app->overlay() : nullptr) overlay->framesHeld();
  platform::Application* application = platform::Application::shared();
  if (application && application->isActive()) startOverlayLoop();
}

void AppController::releaseUpdate() {
  m_held = false;
  stopOverlayLoop();
  startUpdate();
}

void AppController::startOverlayLoop() {
  if (m_overlayLoop || m_tornDown) return;
  framework::App* app = framework::App::get();
  if (!app || !app->overlay()) return;
  m_overlayLoop = startLoop(true);
}

void AppController::stopOverlayLoop() {
  if (!m_overlayLoop) return;
  m_overlayLoop->cancelled = true;
  m_overlayLoop = nullptr;
}

void AppController::mainloop(std::shared_ptr<LoopThread> loop, std::shared_ptr<platform::MainQueue> queue,
                             std::shared_ptr<AppController*> self) {
  // Only the queue and the loop's own flags are touched here. The controller is reached
  // on the main thread alone, through self, which it clears as it goes.
  while (!loop->cancelled) {
    const bool overlay = loop->overlay;
    bool served = queue->performAndWait([self, overlay] {
      if (!*self) return;
      if (overlay)
        (*self)->overlayFrame();
      else
        (*self)->update();
    });
    if (!served) break;  // the queue closed: the application is ending
    lang::Thread::yield();
  }
  loop->finished = true;
}

void AppController::retireLoopThreads(bool all) {
  if (all) {
    for (auto& loop : m_threads) loop->cancelled = true;
    // A cancelled thread may be waiting on the main thread for its last frame; it is
    // served here (the frame does nothing once teardown has begun) rather than joined
    // blind, which would wait for ever.
    platform::Application* application = platform::Application::shared();
    std::shared_ptr<platform::MainQueue> queue = application ? application->mainQueue() : nullptr;
    // Inside a frame, the thread that asked for it cannot finish before the frame
    // does: the threads are left to end on their own.
    for (auto& loop : m_threads) {
      while (!loop->finished && !m_inUpdate) {
        if (!queue || !queue->waitAndServeOne(1)) std::this_thread::yield();
      }
    }
  }
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = m_threads.erase(it);
    } else {
      ++it;
    }
  }
}

void AppController::update() {
  // A frame the loop asked for before the hold began does not run while it lasts.
  if (m_tornDown || !m_context || m_held) return;
  platform::Application* application = platform::Application::shared();
  if (!application) return;
  const InFrame inFrame(m_inUpdate);
  std::string failure;
  bool ran = framework::callGame([&] {
    const std::int64_t now = application->currentTimeMicros();
    float dt = float(now - m_oldtime) * 0.000001f;
    m_oldtime = now;
    if (!m_context->ready()) return;
    if (dt > 0.1f) dt = 0.1f;
    // A clock set back must not run the game backwards.
    if (!(dt >= 0.f)) dt = 0.f;
    m_context->setTime(m_context->time() + dt);
    platform::RunLoop::main().runDue();
    if (m_app) {
      m_app->update(dt, m_context, 3);
      if (m_app->quitRequested()) {
        stopUpdate();
        application->terminate(m_app->exitCode());
      }
    }
  }, &failure);
  if (!ran) {
    stopUpdate();
    stoppedOnError(failure);
  }
}

void AppController::stoppedOnError(const std::string& reason) {
  if (!m_stoppedOnError && m_window) m_title = m_window->title();
  m_stoppedOnError = true;
  if (m_window) m_window->setTitle(stoppedTitle(m_title, reason));
  showStopNotice(reason);
}

// The notice goes over what the window showed, not over the frame the failure cut short:
// what that frame queued is drawn first (and the screen made the target again, should the
// frame have been drawing into a texture), then the platform puts the last shown picture
// back over it. The frame loop is stopped, so nothing draws after the notice; the desktop
// shows it again from its own copy whenever the window is exposed. Headless nobody
// watches: the report on standard error is all, and the drawable stays as the frame left
// it.
void AppController::showStopNotice(const std::string& reason) {
  framework::Overlay* overlay = m_app ? m_app->overlay() : nullptr;
  if (!overlay || !m_context || !m_contentView) return;
  if (dynamic_cast<platform::HeadlessApplication*>(platform::Application::shared())) return;
  framework::callGame([&] {
    m_context->setRenderTarget(nullptr);
    m_contentView->restorePresented();
    overlay->framesStopped(m_context, reason);
  });
}

void AppController::overlayFrame() {
  if (m_tornDown || !m_context || !m_held) return;
  const InFrame inFrame(m_inUpdate);
  // A failure here leaves the interface where it is: the player can still close it.
  framework::callGame([] { platform::RunLoop::main().runDue(); });
  if (!m_held || !m_app || !m_context->ready()) return;
  framework::callGame([&] {
    if (framework::Overlay* overlay = m_app->overlay()) overlay->frameAlone(m_context);
  });
}

void AppController::present() {
  if (m_contentView) m_contentView->present();
}

void updateScrFunc() {
  platform::Application* application = platform::Application::shared();
  if (!application) return;
  if (auto* controller = dynamic_cast<AppController*>(application->delegate())) controller->present();
}
