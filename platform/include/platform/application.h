#ifndef PLATFORM_APPLICATION_H
#define PLATFORM_APPLICATION_H

// The application: the main loop with its lifecycle events, the queue through which
// other threads run work on the main thread, the status bar and idle timer, the
// screen's bounds and the clock. It makes the window, the GL view and its GL context
// (window.h) and delivers to them touches and hardware keys; it feeds the shared
// accelerometer (accelerometer.h) and the audio session's interruptions
// (audio_session.h).
//
// Back ends, in the order createApplication tries them:
// - "sdl": the desktop. One SDL2 window showing the 320x480 screen in the status bar's
//   orientation (480x320 in landscape), scaled by the largest whole factor that fits
//   the display's usable area and placed inside it (desktop.h), not resizable; OpenGL
//   ES 1.1 through EGL. The left mouse button is
//   the single touch. Keys: volume up and down (the volume keys, "+" and "-"), tilt for
//   the accelerometer (the arrow keys: left, right, forward, back), audio interruption
//   begin ("I") and end ("O"), Escape. While a text field has the keyboard
//   (textinput.h), typing reaches it instead: the typed text, and backspace, delete,
//   the left and right arrows, home, end, return and the keypad's enter as editing
//   keys; Escape and the volume keys stay what they are. That keyboard is a physical
//   one: none is drawn over the screen (textinput.h). Focus loss or minimising
//   resigns active, focus gain becomes active, closing the window terminates.
// - "headless": no window. GL on Mesa's software rasteriser through EGL; an injectable
//   clock; touches, keys, lifecycle events, accelerometer readings and interruptions
//   are injected through the calls below; frames are pumped one at a time
//   (headless.h).
//
// There is at most one application per process. The thread that creates it is the
// main thread; every call below is for the main thread unless it says otherwise.

#include <platform/main_queue.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class GLContext;
class GLView;
class Window;

/// A rectangle in points (one point is one pixel of the 320x480 screen).
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

/// One touch as the platform reports it to a view.
struct Touch {
  std::uintptr_t id;  ///< the touch object: the same from begin to end, never 0
  float x;            ///< location in the view, in points, the view's own (portrait) axes
  float y;
};

/// The device's hardware keys, and the desktop keyboard's Escape (no phone has it: it
/// leaves a full-screen interface the game opened).
enum class HardwareKey { VolumeUp, VolumeDown, Escape };

/// The status bar's orientation (the phone's values): where the top of the interface is.
enum class InterfaceOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,  ///< home button at the right
  LandscapeLeft = 4    ///< home button at the left
};

/// An application that cannot be created (no display server for "sdl", an unknown
/// back-end name, a second application); the message says why.
class ApplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Receives the lifecycle events, on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() {}
  /// Once, first of all.
  virtual void applicationDidFinishLaunching() = 0;
  /// After launching, and whenever the application comes back to the front.
  virtual void applicationDidBecomeActive() = 0;
  /// The application goes to the background or loses the focus.
  virtual void applicationWillResignActive() = 0;
  /// Once, last of all: the application ends.
  virtual void applicationWillTerminate() = 0;
};

class Application {
 public:
  /// Ends the application as finish() does when it has not finished; then the window
  /// system is closed.
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// The application, or null while none exists.
  static Application* shared();

  /// The back end's name, as createApplication takes it.
  virtual const char* backendName() const = 0;

  // ---- The loop -------------------------------------------------------------------

  /// Runs the application: launch, then events and main-thread work until terminate is
  /// asked for, then finish. Returns the exit code given to terminate.
  int run(ApplicationDelegate& delegate);

  /// Launches: the delegate's applicationDidFinishLaunching, then
  /// applicationDidBecomeActive. The delegate is borrowed until finish. Once only;
  /// throws ApplicationError when called again.
  void launch(ApplicationDelegate& delegate);
  /// Waits up to timeoutMs milliseconds (negative: until something happens) for window
  /// events and main-thread work and handles what has come; returns whether anything
  /// was handled.
  bool runOnce(int timeoutMs);
  /// Asks run to end after what it handles now, with this exit code. The first request
  /// wins.
  void terminate(int exitCode);
  bool terminationRequested() const { return m_terminationRequested; }
  /// Ends the application: closes the main-thread queue (its waiting work is dropped and
  /// every thread waiting on it is released), then, when launched, sends
  /// applicationWillTerminate. Once; later calls only return the code. Returns the exit
  /// code given to terminate (0 when none was).
  int finish();

  /// The delegate given to launch; null before it and after finish.
  ApplicationDelegate* delegate() const { return m_delegate; }
  bool isLaunched() const { return m_launched; }
  bool isActive() const { return m_active; }

  // ---- Lifecycle events, as the platform sends them ------------------------------
  // The back ends call these; so do tests on the headless back end. Before launch and
  // after finish they do nothing.

  /// applicationDidBecomeActive, unless the application is active already.
  void becomeActive();
  /// Cancels every touch that is down (the view hears touchesCancelled), then
  /// applicationWillResignActive; nothing unless the application is active.
  void resignActive();

  // ---- Input, as the platform delivers it ----------------------------------------
  // Delivered to the responder of the GL view of the key window (window.h); dropped
  // when there is none. Touches are kept balanced: a begin for a touch that is down
  // first ends it there; moves and ends of touches that are not down are dropped.
  // Throws std::invalid_argument for a touch id of 0.

  void touchesBegan(const std::vector<Touch>& touches);
  void touchesMoved(const std::vector<Touch>& touches);
  void touchesEnded(const std::vector<Touch>& touches);
  void touchesCancelled(const std::vector<Touch>& touches);
  /// A hardware key went down or up.
  void hardwareKey(HardwareKey key, bool down);
  /// One accelerometer reading in g, the device's own axes: delivered to the shared
  /// accelerometer's delegate.
  void accelerate(double x, double y, double z);
  /// An audio interruption begins (true) or ends (false): the audio session's
  /// interruption listener hears it.
  void audioInterruption(bool begins);

  // ---- Main thread ----------------------------------------------------------------

  /// The main-thread queue, served by runOnce; kept alive by whoever holds it.
  const std::shared_ptr<MainQueue>& mainQueue() const { return m_queue; }
  bool isMainThread() const { return m_queue->isMainThread(); }
  /// Any thread: runs work on the main thread and waits; see MainQueue::performAndWait.
  bool performOnMainThreadAndWait(std::function<void()> work) { return m_queue->performAndWait(std::move(work)); }

  // ---- Status bar, idle timer, screen, clock --------------------------------------

  void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
  bool isStatusBarHidden() const { return m_statusBarHidden; }
  /// On the desktop this turns the window (see the back ends above).
  void setStatusBarOrientation(InterfaceOrientation orientation);
  InterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
  /// Whether the screen may dim and sleep while the application runs (false keeps it on).
  void setIdleTimerDisabled(bool disabled);
  bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }

  /// The main screen's bounds: 320 x 480 points, portrait, whatever the orientation.
  Rect mainScreenBounds() const { return Rect{0, 0, 320, 480}; }

  /// The clock, in microseconds. The desktop's is the wall clock (which steps when the
  /// system time is set); the headless one is set by tests (headless.h).
  virtual std::int64_t currentTimeMicros() const = 0;

  // ---- Windows and GL (window.h) ---------------------------------------------------

  /// A new window with the frame, hidden until made key and visible. One at a time.
  virtual std::unique_ptr<Window> createWindow(const Rect& frame) = 0;
  /// A new view with a GL layer and the frame, in no window yet.
  virtual std::unique_ptr<GLView> createGLView(const Rect& frame) = 0;
  /// A new OpenGL ES 1 context, or null with the reason in lastError() when none can be
  /// made. One at a time (it fills the process-wide GL table).
  virtual std::unique_ptr<GLContext> createGLContext() = 0;
  /// Why the last creation failed.
  const std::string& lastError() const { return m_lastError; }

  /// The window made key, or null.
  Window* keyWindow() const { return m_keyWindow; }

 protected:
  explicit Application(const char* backend);

  /// Waits up to timeoutMs for window events or main-thread work, handling the window
  /// events; returns whether it handled any. Main-thread work is left to runOnce.
  virtual bool waitForEvents(int timeoutMs) = 0;
  /// The status bar's orientation or the idle timer changed.
  virtual void statusBarOrientationChanged() {}
  virtual void idleTimerChanged() {}

  void setLastError(const std::string& error) { m_lastError = error; }

 private:
  friend class Window;

  void dispatchTouches(int phase, const std::vector<Touch>& touches);

  std::shared_ptr<MainQueue> m_queue;
  ApplicationDelegate* m_delegate = nullptr;  // borrowed from launch to finish
  Window* m_keyWindow = nullptr;              // borrowed; the window clears it as it goes
  std::vector<Touch> m_down;                  // touches down, with their last locations
  std::string m_lastError;
  bool m_launched = false;
  bool m_finished = false;
  bool m_active = false;
  bool m_terminationRequested = false;
  int m_exitCode = 0;
  bool m_statusBarHidden = false;
  InterfaceOrientation m_statusBarOrientation = InterfaceOrientation::Portrait;
  bool m_idleTimerDisabled = false;
};

/// Creates the process's application with the back end of that name; null means the
/// first back end that can be created ("sdl" needs a display server, and is not tried
/// without one: desktop::displayAvailable). The URL back end
/// of the same name serves platform::openURL from then on. Throws ApplicationError for
/// an unknown name (the message lists the known ones), a second application, or when
/// no back end can be created (the message gives each one's reason).
std::unique_ptr<Application> createApplication(const char* backend = nullptr);

}  // namespace platform

#endif
