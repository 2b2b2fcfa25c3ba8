// The application delegate on the headless back end: launch, the frame loop with its
// steps, errors and quit, activation, interruptions, orientation and teardown.

#include "ShellTestSupport.h"

#include <framework/IphoneOSInterface.h>
#include <framework/MyEAGLView.h>
#include <gr/ogles/EGL_Context.h>
#include <hgr/Globals.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>
#include <lang/GlobalStorage.h>
#include <pf/AccelerometerImpl.h>
#include <platform/audio_session.h>

#include <support/Messages.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <cmath>

namespace shelltest {
namespace {

using Log = std::vector<std::string>;
using zutest::text;

// Frame steps and clock moves are given in microseconds, so 16 * MS is a 16 ms step, which the App
// should see as 0.016 seconds.
const std::int64_t MS = 1000;

// Every test here launches through the headless application and reads what the recording App
// logged, so the log order is also the order of calls the controller made.
class AppControllerTest : public ShellTest {
 protected:
  // One frame from the loop thread, after the clock moved on by the step.
  void frame(std::int64_t stepMicros) {
    // The clock moves before the frame is pumped, so the loop measures exactly this step as the
    // time since the frame before. pumpFrame fails when the loop thread has not asked for a frame,
    // which the assertion reports.
    m_application.advanceTimeMicros(stepMicros);
    ASSERT_TRUE(m_application.pumpFrame()) << "no frame was asked for";
  }
};

TEST_F(AppControllerTest, LaunchBuildsTheShellThenTheGameThenActivates) {
  framework::App::Configuration seen;
  bool windowBeforeConfigure = true;
  // Runs inside the configure hook. It copies the record as the shell filled it, then overwrites
  // the size and orientation. The context is still made at the screen's 480x320 landscape size, as
  // the init hook checks.
  m_configure = [&](framework::App::Configuration& config) {
    seen = config;
    // Records whether a key window already existed when configure ran; the test expects none.
    windowBeforeConfigure = m_application.keyWindow() != nullptr;
    // What the game asks for; the context still gets the screen's size.
    config.width = 111;
    config.height = 222;
    config.orientation = 1;
  };
  bool stateAtInit = false;
  setHooks(
      [&](framework::App::Configuration& config, framework::OSInterface& os) {
        m_log.push_back("configure");
        // The default data path the game is handed is the bundle folder under the temporary root.
        EXPECT_EQ(m_folder / "bundle", text(os.getDefaultDataPath()));
        m_configure(config);
      },
      [&](framework::OSInterface* os, gr::Context* context) -> framework::App* {
        m_log.push_back("init");
        // Everything the game stands on exists by now.
        stateAtInit = context == m_controller.context() && os == m_controller.osInterface() &&
                      m_application.keyWindow() == m_controller.window() && m_controller.window()->isVisible() &&
                      lang::GlobalStorage::sm_instance.m_hgr != nullptr;
        EXPECT_EQ(480, context->width());
        EXPECT_EQ(320, context->height());
        EXPECT_EQ(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, context->orientation());
        // The view's framebuffer is the renderer's screen, and complete.
        EXPECT_NE(0u, EAGLBackbufferFrameBuffer);
        EXPECT_EQ(m_controller.contentView()->framebuffer(), EAGLBackbufferFrameBuffer);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), m_controller.contentView()->framebufferStatus());
        m_app = new RecordingApp(os, m_log);
        return m_app;
      });
  m_application.launch(m_controller);

  // Configure comes strictly before init, and the first activation comes only after the App
  // exists.
  EXPECT_EQ(takeLog(), (Log{"configure", "init", "activate 1"}));
  EXPECT_FALSE(windowBeforeConfigure);
  EXPECT_TRUE(stateAtInit);
  EXPECT_EQ(m_app, m_controller.app());
  // Launch leaves the frame loop running without any further call.
  EXPECT_TRUE(m_controller.isUpdating());

  // The record as the shell filled it, before the hook.
  EXPECT_EQ("iPhone Application", text(seen.name));
  EXPECT_EQ(320, seen.width);
  EXPECT_EQ(480, seen.height);
  EXPECT_EQ(16, seen.bits);
  EXPECT_TRUE(seen.fullscreen);
  EXPECT_FALSE(seen.depthbuffer || seen.stencilbuffer || seen.captureMouse);
  EXPECT_EQ(0, seen.iconResourceID);
  EXPECT_EQ(1, seen.orientation);
  EXPECT_EQ(60, seen.framerate);
  EXPECT_EQ(1, seen.idleTime);

  // The platform as launch left it.
  EXPECT_TRUE(m_application.isStatusBarHidden());
  EXPECT_TRUE(m_application.isIdleTimerDisabled());
  EXPECT_EQ(platform::InterfaceOrientation::LandscapeRight, m_application.statusBarOrientation());
  EXPECT_EQ(platform::AudioSession::CATEGORY_AMBIENT_SOUND, platform::AudioSession::shared().category());
  // The accelerometer is sampled 30 times a second, and the controller receives the readings.
  EXPECT_FLOAT_EQ(1.f / 30.f, float(platform::Accelerometer::shared().updateInterval()));
  EXPECT_EQ(&m_controller, platform::Accelerometer::shared().delegate());
  EXPECT_EQ(m_folder / "documents", text(io::AppDataInputStream::m_rootPath));
  EXPECT_EQ(m_folder / "documents", text(io::AppDataOutputStream::m_rootPath));
  EXPECT_EQ(60, m_controller.contentView()->view().maximumFramesPerSecond());
  EXPECT_EQ(platform::ColorFormat::RGB565, m_controller.contentView()->view().drawableColorFormat());
  EXPECT_EQ(320, m_controller.contentView()->width());
  EXPECT_EQ(480, m_controller.contentView()->height());
  EXPECT_EQ(0u, m_controller.contentView()->depthBuffer());
}

TEST_F(AppControllerTest, FramesGetClampedSteps) {
  // The clock starts at 5 s, so the first step can only be right if it is measured from activation
  // and not from zero.
  m_application.setTimeMicros(5'000'000);
  launch();

  // The steps are clamped like this. 16 ms gives 0.016. 250 ms is capped at 0.1. 33 ms gives
  // 0.033. After the one-second step back, 0 ms is measured as negative and clamped to 0, and 10
  // ms gives 0.01. Their sum, 0.159, is the context's time.
  frame(16 * MS);     // the first frame: the time since activation
  frame(250 * MS);    // a long gap: capped
  frame(33 * MS);
  // Moves the clock back one second between frames, so the next frame's measured step is negative.
  m_application.advanceTimeMicros(-1'000'000);  // the clock steps back
  frame(0);
  frame(10 * MS);

  const float expected[] = {0.016f, 0.1f, 0.033f, 0.f, 0.01f};
  ASSERT_EQ(5u, app().steps.size());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(expected[i], app().steps[i], 1e-6f) << i;
  // The context's time adds up the clamped steps, not the wall clock. Here the wall clock moved
  // back 0.692 s in all.
  EXPECT_NEAR(0.159f, m_controller.context()->time(), 1e-5f);
  EXPECT_EQ(m_controller.context(), app().lastContext);
  EXPECT_EQ(3, app().lastFlag);
}

// Five seconds pass in the background. Because activation resets the reference time, the next step
// is the 40 ms since becomeActive, not 5.04 s, and not the 0.1 s cap.
TEST_F(AppControllerTest, FirstFrameAfterActivationCountsFromTheActivation) {
  launch();
  frame(20 * MS);
  m_application.resignActive();
  EXPECT_FALSE(m_controller.isUpdating());
  m_application.advanceTimeMicros(5'000'000);
  m_application.becomeActive();
  EXPECT_TRUE(m_controller.isUpdating());
  frame(40 * MS);
  ASSERT_EQ(2u, app().steps.size());
  EXPECT_NEAR(0.04f, app().steps[1], 1e-6f);
  // Resigning logs an activate 0 to the App, and the next activation logs activate 1.
  EXPECT_EQ(takeLog(), (Log{"configure", "init", "activate 1", "activate 0", "activate 1"}));
}

// Each case throws from a frame. The report goes to standard error, the loop stops in an error
// state and the window title gives the reason. A later resign keeps that title, and the next
// becomeActive clears it.
TEST_F(AppControllerTest, ExceptionFromAFrameIsReportedAndStopsTheLoopUntilActivation) {
  launch();
  struct Case {
    int what;
    const char* report;
    const char* title;
  };
  const Case cases[] = {
      {RecordingApp::THROW_ENGINE, "Exception from game: boom 7\n", "zu - the game stopped: boom 7"},
      {RecordingApp::THROW_OTHER, "Unknown exception from game!\n", "zu - the game stopped: unknown exception"},
  };
  platform::Window& window = *m_application.keyWindow();
  for (const Case& c : cases) {
    // The case keeps the kind as an int, so it is cast to the type of nextFrame.
    app().nextFrame = decltype(app().nextFrame)(c.what);
    ::testing::internal::CaptureStderr();
    frame(10 * MS);
    EXPECT_EQ(c.report, ::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(m_controller.isUpdating());
    EXPECT_TRUE(m_controller.isStoppedOnError());
    EXPECT_EQ(window.title(), c.title);

    // The loop stays stopped, and the title says why, until the next activation
    // restarts it; going to the background is no error.
    m_application.resignActive();
    EXPECT_EQ(window.title(), c.title);
    m_application.becomeActive();
    EXPECT_TRUE(m_controller.isUpdating());
    EXPECT_FALSE(m_controller.isStoppedOnError());
    EXPECT_EQ(window.title(), "zu");
    frame(10 * MS);
  }
  // Two cases with two frames each give the 4 recorded steps, the failing frames included.
  EXPECT_EQ(4u, app().steps.size());
}

// The title shows the exception's message on one line of whole UTF-8 characters, cut
// when long.
TEST_F(AppControllerTest, TheTitleShowsTheReasonOnOneShortLine) {
  // Worked cases for the title. A message of 101 single-byte characters is cut to 100 and gets
  // "..." added; one of exactly 100 stays whole. A trailing space at the cut is dropped. Line
  // breaks and control characters turn into single spaces and the ends are trimmed. Each bad byte
  // becomes "?". The 120 two-byte characters are cut at 100 characters, which is 200 bytes. A
  // message that is only white space reads "unknown exception".
  launch();
  const std::string x99(99, 'x');
  std::string a120;
  for (int i = 0; i < 120; ++i) a120 += "\xC3\xA4";
  struct Case {
    std::string message;
    std::string reason;
  };
  const Case cases[] = {
      {"[string \"gamelogic\"]:3: attempt to call a nil value", "[string \"gamelogic\"]:3: attempt to call a nil value"},
      {"  first line\n\tsecond\r\n line \x7F\xC2\x85" "end\n", "first line second line end"},
      {"bad \xFF\xC0\x80 bytes \xE2\x82", "bad ??? bytes ??"},
      {x99 + "yz", x99 + "y..."},
      {x99 + "y", x99 + "y"},
      {x99 + " yz", x99 + "..."},
      {a120, a120.substr(0, 200) + "..."},
      {"\n\t", "unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    app().nextFrame = RecordingApp::THROW_ENGINE;
    app().engineMessage = c.message;
    ::testing::internal::CaptureStderr();
    frame(10 * MS);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_application.keyWindow()->title(), "zu - the game stopped: " + c.reason);
    // Resign and become clear the error stop, so the next case's frame runs.
    m_application.resignActive();
    m_application.becomeActive();
  }
}

// Each event handler catches the game's exception, writes it to standard error and returns.
// Resign, become, the audio interruption and the touch each report once, and none of them stops
// the shell.
TEST_F(AppControllerTest, ExceptionFromAPlatformEventIsReportedAndTheShellGoesOn) {
  launch();
  app().throwOnEvents = true;
  ::testing::internal::CaptureStderr();
  m_application.resignActive();
  m_application.becomeActive();
  m_application.audioInterruption(true);
  m_application.touchesBegan({platform::Touch{1, 1, 1}});
  EXPECT_EQ(
      "Exception from game: activate failed\n"
      "Exception from game: activate failed\n"
      "Exception from game: audio failed\n"
      "Exception from game: touch failed\n",
      ::testing::internal::GetCapturedStderr());
  // The loop runs, as activation left it.
  EXPECT_TRUE(m_controller.isUpdating());
  app().throwOnEvents = false;
  // Once the App stops throwing, frames still run normally.
  frame(10 * MS);
}

TEST_F(AppControllerTest, StartAndStopAreIdempotent) {
  launch();
  // With a loop thread already running, startUpdate does not start a second one, so the count
  // stays at 1.
  m_controller.startUpdate();  // running: no second thread
  EXPECT_EQ(1, m_controller.loopThreadCount());
  frame(10 * MS);
  // A second stop of an already stopped loop is harmless, and start then resumes frames. Both
  // frames reach the App.
  m_controller.stopUpdate();
  m_controller.stopUpdate();
  EXPECT_FALSE(m_controller.isUpdating());
  m_controller.startUpdate();
  EXPECT_TRUE(m_controller.isUpdating());
  frame(10 * MS);
  EXPECT_EQ(2u, app().steps.size());
}

TEST_F(AppControllerTest, QuitEndsTheProgramThroughTheNormalTeardown) {
  launch();
  app().nextFrame = RecordingApp::QUIT;
  app().quitCode = 7;
  // The frame that quits stops the loop and asks the application to terminate. Teardown then
  // happens in finish, which returns the App's quit code of 7.
  frame(10 * MS);
  EXPECT_FALSE(m_controller.isUpdating());
  EXPECT_TRUE(m_application.terminationRequested());

  takeLog();
  EXPECT_EQ(7, m_application.finish());
  EXPECT_EQ(takeLog(), (Log{"~App"}));
  EXPECT_EQ(nullptr, framework::App::get());
  // Teardown clears every piece of state launch set up: the global graphics state, the
  // controller's objects, the accelerometer delegate and the data stream root.
  EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgr);
  EXPECT_EQ(nullptr, m_controller.context());
  EXPECT_EQ(nullptr, m_controller.osInterface());
  EXPECT_EQ(nullptr, m_controller.contentView());
  EXPECT_EQ(nullptr, m_controller.window());
  EXPECT_EQ(nullptr, platform::Accelerometer::shared().delegate());
  EXPECT_EQ("", text(io::AppDataInputStream::m_rootPath));
  // The configuration is reset to framerate 60 and orientation 0. Orientation 1 is only what the
  // shell sets during launch.
  EXPECT_EQ(60, m_controller.configuration().framerate);  // reset to the defaults
  EXPECT_EQ(0, m_controller.configuration().orientation);
  // Nothing is served after teardown.
  EXPECT_FALSE(m_application.pumpFrame(20));
}

TEST_F(AppControllerTest, RunLoopsUntilTheGameQuits) {
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    struct Quitter : RecordingApp {
      using RecordingApp::RecordingApp;
      // Calls the recording base first, so the third step is recorded before quit is called. run
      // then returns 5 after the normal teardown.
      void update(float dt, gr::Context* context, int flag) override {
        RecordingApp::update(dt, context, flag);
        if (steps.size() == 3) quit(5);
      }
    };
    m_app = new Quitter(os, m_log);
    return m_app;
  });
  EXPECT_EQ(5, m_application.run(m_controller));
  EXPECT_EQ(m_log.back(), "~App");
  EXPECT_EQ(nullptr, framework::App::get());
}

TEST_F(AppControllerTest, TeardownWhileTheLoopWaitsReleasesIt) {
  launch();
  // After one frame, the loop thread blocks while it waits for the next frame on the main queue.
  // finish must release it rather than deadlock.
  frame(10 * MS);
  // The loop thread is now asking for its next frame; ending must not wait for ever.
  ASSERT_TRUE(m_application.mainQueue()->waitForWork(zutest::SAFETY_NET_MS));
  m_application.finish();
  EXPECT_EQ(m_log.back(), "~App");
  EXPECT_FALSE(m_controller.isUpdating());
  // No loop thread is left running after finish.
  EXPECT_EQ(0, m_controller.loopThreadCount());
}

TEST_F(AppControllerTest, TeardownAfterResigningServesTheLastRequestAsNothing) {
  launch();
  // With frames logged, any frame run during teardown would show up in the log before ~App.
  app().logFrames = true;
  ASSERT_TRUE(m_application.mainQueue()->waitForWork(zutest::SAFETY_NET_MS));
  // Stopped with a frame request outstanding: the old thread still waits for it, and
  // teardown must neither run that frame nor wait for the thread for ever.
  m_controller.stopUpdate();
  takeLog();
  // Only ~App is logged, so the pending frame was answered without running. The thread count of 0
  // shows the thread was joined.
  m_controller.applicationWillTerminate();
  EXPECT_EQ(takeLog(), (Log{"~App"}));
  EXPECT_EQ(0, m_controller.loopThreadCount());
}

TEST_F(AppControllerTest, LaunchFailureTearsDownWithoutAnApp) {
  setHooks(nullptr, [](framework::OSInterface*, gr::Context*) -> framework::App* {
    // The init hook throws instead of returning an App.
    lang::throwError(lang::Exception(lang::Format("no game today")));
  });
  // The exception leaves launch with its message unchanged, no App is kept and the loop never
  // starts. finish still tears down everything launch had built.
  EXPECT_EQ("no game today", zutest::thrown<lang::Exception>([&] { m_application.launch(m_controller); }));
  EXPECT_EQ(nullptr, m_controller.app());
  EXPECT_FALSE(m_controller.isUpdating());
  m_application.finish();
  EXPECT_EQ(nullptr, m_controller.osInterface());
  EXPECT_EQ(nullptr, m_controller.contentView());
  EXPECT_EQ(nullptr, m_controller.window());
  EXPECT_EQ(nullptr, m_controller.context());
  EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.m_hgr);
}

TEST_F(AppControllerTest, InterruptionsGoToTheAppAndTheSession) {
  launch();
  takeLog();
  platform::AudioSession& session = platform::AudioSession::shared();
  // An end of interruption that never had a begin still reaches the App as activateAudio 1 and
  // reactivates the session.
  m_application.audioInterruption(false);  // an end without a begin still reaches the App
  EXPECT_TRUE(session.isActive());
  m_application.audioInterruption(true);
  EXPECT_FALSE(session.isActive());
  // The end of an interruption restores the ambient category even if something changed it
  // meanwhile.
  session.setCategory(platform::AudioSession::CATEGORY_NONE);
  m_application.audioInterruption(false);
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(platform::AudioSession::CATEGORY_AMBIENT_SOUND, session.category());
  EXPECT_EQ(takeLog(), (Log{"activateAudio 1", "activateAudio 0", "activateAudio 1"}));
  // The frame loop goes on through an interruption.
  EXPECT_TRUE(m_controller.isUpdating());
  frame(10 * MS);
}

TEST_F(AppControllerTest, OrientationTurnsStatusBarContextAndApp) {
  launch();
  takeLog();
  framework::IphoneOSInterface& os = *m_controller.osInterface();
  gr::Context& context = *m_controller.context();

  // Setting the orientation it already has logs nothing, so the App hears no change.
  os.setOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);  // already: nothing
  EXPECT_TRUE(takeLog().empty());

  struct Case {
    gr::Context::OrientationType orientation;
    platform::InterfaceOrientation statusBar;
    int width;
  };
  const Case cases[] = {
      {gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT, platform::InterfaceOrientation::LandscapeLeft, 480},
      {gr::Context::ORIENTATION_PORTRAIT, platform::InterfaceOrientation::Portrait, 320},
      {gr::Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, platform::InterfaceOrientation::PortraitUpsideDown, 320},
      {gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT, platform::InterfaceOrientation::LandscapeRight, 480},
  };
  for (const Case& c : cases) {
    // Each change turns the context, its width (480 in landscape, 320 in portrait) and the status
    // bar, and tells the App exactly once.
    os.setOrientation(c.orientation);
    EXPECT_EQ(c.orientation, context.orientation());
    EXPECT_EQ(c.statusBar, m_application.statusBarOrientation());
    EXPECT_EQ(c.width, context.width());
    EXPECT_EQ(takeLog(), (Log{"orientationChanged"}));
  }
}

TEST_F(AppControllerTest, AccelerometerReadingsFollowTheContextOrientation) {
  launch();
  // The reading statics are global and outlive the test, so they are zeroed before and after.
  pf::AccelerometerImpl::sm_data = math::float3();
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3();
  // In landscape home right, (0.5, 0.25, 1) becomes x = -0.25, y = 0.5, z = -1. That is x = -y, y
  // = x and z = -z.
  m_application.accelerate(0.5, 0.25, 1.0);  // orientation 1
  EXPECT_FLOAT_EQ(-0.25f, pf::AccelerometerImpl::sm_data.x);
  EXPECT_FLOAT_EQ(0.5f, pf::AccelerometerImpl::sm_data.y);
  EXPECT_FLOAT_EQ(-1.f, pf::AccelerometerImpl::sm_data.z);
  m_controller.osInterface()->setOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT);
  m_application.accelerate(0.5, 0.25, 1.0);
  // In landscape home left, x becomes +y, so the same reading gives x = 0.25.
  EXPECT_FLOAT_EQ(0.25f, pf::AccelerometerImpl::sm_data.x);
  // A NaN or a value too large for a float is dropped, so the previous reading stays.
  m_application.accelerate(std::nan(""), 0, 0);  // dropped
  m_application.accelerate(1e300, 0, 0);         // not finite as a float: dropped
  EXPECT_FLOAT_EQ(0.25f, pf::AccelerometerImpl::sm_data.x);
  pf::AccelerometerImpl::sm_data = math::float3();
  pf::AccelerometerImpl::sm_dataSmoothed = math::float3();
}

TEST_F(AppControllerTest, FramesDrawIntoTheViewAndPresent) {
  launch();
  // The clear colour 0xFFFF0000 reads back as red 255, green 0, blue 0 in the view's pixels.
  app().clearColor = 0xFFFF0000;
  unsigned long presents = m_controller.contentView()->view().presentCount();
  frame(10 * MS);
  // Each frame presents the view exactly once.
  EXPECT_EQ(presents + 1, m_controller.contentView()->view().presentCount());
  std::uint8_t rgba[4];
  m_controller.contentView()->view().readPixels(100, 100, 1, 1, rgba);
  EXPECT_EQ(255, rgba[0]);
  EXPECT_EQ(0, rgba[1]);
  EXPECT_EQ(0, rgba[2]);
}

}  // namespace
}  // namespace shelltest
