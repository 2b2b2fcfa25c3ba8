#ifndef FRAMEWORK_APPCONTROLLER_H
#define FRAMEWORK_APPCONTROLLER_H

#include <framework/App.h>
#include <gr/Context.h>
#include <lang/Ptr.h>
#include <platform/accelerometer.h>
#include <platform/application.h>
#include <platform/window.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MyEAGLView;

namespace framework {
class IphoneOSInterface;
}

/// The application delegate: the launch sequence that builds the window, the GL view,
/// the rendering context and the game; the frame loop; activation, resignation, audio
/// interruptions and teardown. It owns the OS interface, the rendering context, the GL
/// view and the window, and borrows the App that the game's init hook creates.
///
/// The frame loop is a thread that does nothing but ask the main thread to run one
/// frame (update), wait until it has run and yield, until it is cancelled; frames are
/// paced by the main thread alone (on the desktop, present waits for the display).
/// Stopping only marks the thread cancelled; it leaves after the frame it may be
/// waiting for. It also leaves as soon as the application's main-thread queue closes,
/// so no thread stays blocked at shutdown. Every frame first turns the main run loop
/// (platform/runloop.h) once.
///
/// The OS interface's stopUpdate holds the frames for a full-screen interface of the
/// App's: when the App has an overlay (framework/Overlay.h), a loop of the same kind
/// runs the overlay's frames alone until startUpdate lets the App's frames run again;
/// without one nothing runs. A hold outlives resigning active: becoming active again
/// resumes the overlay's frames, not the App's.
///
/// Everything but the loop thread's body runs on the main thread.
class AppController : public platform::ApplicationDelegate, public platform::AccelerometerDelegate {
 public:
  AppController();
  /// Tears down what applicationWillTerminate did not.
  ~AppController() override;
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // ---- Platform notifications -------------------------------------------------------

  /// The launch sequence; an exception from it (the game's hooks, a GL view or
  /// framebuffer that cannot be made) leaves it.
  void applicationDidFinishLaunching() override;
  /// Forgets the single touch, restarts the frame clock, starts the loop, activates
  /// the App.
  void applicationDidBecomeActive() override;
  /// Forgets the single touch, stops the loop, deactivates the App.
  void applicationWillResignActive() override;
  /// Stops the loop and tears everything down (the App first, so the game saves).
  void applicationWillTerminate() override;
  /// Feeds the reading to pf::AccelerometerImpl for the context's orientation.
  void accelerometerDidAccelerate(double x, double y, double z) override;

  // ---- Frame loop -------------------------------------------------------------------

  /// Starts the loop thread unless one runs.
  void startUpdate();
  /// Marks the loop thread cancelled and lets go of it; never waits for it.
  void stopUpdate();
  /// Holds the App's frames (the OS interface's stopUpdate): the loop stops, the
  /// overlay hears framesHeld, and while the application is active the overlay's own
  /// loop runs.
  void holdUpdate();
  /// Lets the App's frames run again (the OS interface's startUpdate): the overlay's
  /// loop stops and the frame loop starts.
  void releaseUpdate();
  /// One frame of the overlay alone: a turn of the main run loop, then the overlay's
  /// frameAlone. An exception from either is reported and the loop goes on.
  void overlayFrame();
  /// One frame: the step since the last frame (at most 0.1 s, never below 0) goes to
  /// the App's update; an exception from the game is reported and stops the loop, and
  /// the window's title says that the game stopped and why (on one short line) until the
  /// loop starts again. In a window (not headless) the App's overlay, when it has one,
  /// then draws the whole reason over the picture the player last saw
  /// (Overlay::framesStopped); the window keeps showing it until the loop starts again.
  /// A quit request stops the loop and asks the application to terminate with the App's
  /// exit code. Nothing once teardown has begun, nor while the frames are held.
  void update();
  /// Shows the frame: the view's present.
  void present();

  /// The audio-session interruption listener: state 1 begins an interruption (the
  /// session goes inactive, then the App's activateAudio(false)), state 0 ends one
  /// (ambient category, session active, then activateAudio(true)).
  static void interruptHandler(void* userData, unsigned int state);

  // ---- State ------------------------------------------------------------------------

  bool isUpdating() const { return m_mainLoop != nullptr; }
  /// Whether a frame's exception stopped the loop, which has not started again since.
  bool isStoppedOnError() const { return m_stoppedOnError; }
  /// Whether the App's frames are held (holdUpdate).
  bool isHeld() const { return m_held; }
  /// Whether the overlay's loop runs in their place.
  bool isRunningOverlay() const { return m_overlayLoop != nullptr; }
  /// Loop threads started and not yet joined (a stopped one may still be finishing).
  int loopThreadCount() const { return static_cast<int>(m_threads.size()); }
  gr::Context* context() const { return m_context; }
  framework::App* app() const { return m_app; }
  framework::IphoneOSInterface* osInterface() const { return m_os; }
  MyEAGLView* contentView() const { return m_contentView.get(); }
  platform::Window* window() const { return m_window.get(); }
  const framework::App::Configuration& configuration() const { return m_config; }

 private:
  struct LoopThread;

  static void mainloop(std::shared_ptr<LoopThread> loop, std::shared_ptr<platform::MainQueue> queue,
                       std::shared_ptr<AppController*> self);
  std::shared_ptr<LoopThread> startLoop(bool overlay);
  void startOverlayLoop();
  void stopOverlayLoop();
  void teardown();
  void retireLoopThreads(bool all);
  void stoppedOnError(const std::string& reason);
  void showStopNotice(const std::string& reason);

  std::unique_ptr<platform::Window> m_window;
  std::unique_ptr<MyEAGLView> m_contentView;
  lang::Ptr<gr::Context> m_context;
  std::shared_ptr<LoopThread> m_mainLoop;   // the running loop; null while stopped
  std::shared_ptr<LoopThread> m_overlayLoop;  // the overlay's loop while the frames are held
  bool m_held = false;                      // the App's frames are held (holdUpdate)
  std::int64_t m_oldtime;                   // clock at the start of the previous frame
  framework::App* m_app;                    // borrowed; the App owns itself
  framework::IphoneOSInterface* m_os;       // owned
  framework::App::Configuration m_config;

  std::vector<std::shared_ptr<LoopThread>> m_threads;  // every loop thread not yet joined
  std::shared_ptr<AppController*> m_self;   // what queued frames reach; null once gone
  bool m_tornDown;
  bool m_inUpdate;                          // a frame runs
  bool m_stoppedOnError = false;            // a frame's exception stopped the loop
  std::string m_title;                      // the window's title before that
};

/// The rendering context's present callback: the shared application's delegate shows
/// the frame.
void updateScrFunc();

/// What the process entry does: takes the options. "--help" or "-h" prints the usage
/// (the options and every setting with its default and meaning) and gives 0; each
/// "--name=value" sets the known setting name (io::KnownSettings; '-' counts as '_') as
/// an override. Anything else, an unknown name or a value of the wrong form is reported
/// as "ERROR: <message naming the option>" on standard error and gives 2, before
/// anything starts. Then it finds the bundle folder (setting data_dir), reads its
/// settings file, finds the documents folder (documents_dir, else the game's own folder
/// named by game_id or after the bundle folder; made when missing), loads the settings
/// files, switches the debug output to standard error when debug_output is on, creates
/// the application with the back end the setting platform names (when unset: the first
/// that can be created, which is headless where no display is named, and then a line on
/// standard error says so) and runs it with an AppController. Returns the exit code the App
/// quit with (0 when the window was closed); an exception from the settings or the
/// launch is reported as "ERROR: <message>" on standard error and gives 1.
///
/// With the setting frames (a count) or screenshot (a PNG path) it runs the application
/// until that many frames have been shown (or, without frames, until it ends), writes
/// the screenshot of the last one, and ends it; headless, the clock moves 1/60 s before
/// each frame. A frame loop that stops on a frame's exception ends the run and gives 1
/// (the screenshot is still written); in a window only a run of counted frames ends so,
/// a window without a count stays until it is closed. The setting
/// window_scale (0 to 16; 0, the default, for the largest that fits) scales the
/// desktop's window.
int shellMain(int argc, char** argv);

#endif
