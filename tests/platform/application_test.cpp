// The application as every back end shares it, on the headless back end: creation by
// name, the lifecycle and its order, and touches kept balanced before they reach the
// view.

#include <platform/application.h>
#include <platform/headless.h>
#include <platform/urlopener.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Touch;

// Records each lifecycle callback, layout and input event as one string in log, so a test can
// compare the exact order of what the application delivered with a list.
class Recorder : public platform::ApplicationDelegate, public platform::ViewResponder {
 public:
  std::vector<std::string> log;

  void applicationDidFinishLaunching() override { log.push_back("launched"); }
  void applicationDidBecomeActive() override { log.push_back("active"); }
  void applicationWillResignActive() override { log.push_back("resign"); }
  void applicationWillTerminate() override { log.push_back("terminate"); }

  void layoutSubviews() override { log.push_back("layout"); }
  void touchesBegan(const std::vector<Touch>& t) override { add("began", t); }
  void touchesMoved(const std::vector<Touch>& t) override { add("moved", t); }
  void touchesEnded(const std::vector<Touch>& t) override { add("ended", t); }
  void touchesCancelled(const std::vector<Touch>& t) override { add("cancelled", t); }
  void hardwareKey(platform::HardwareKey key, bool down) override {
    log.push_back(std::string(key == platform::HardwareKey::VolumeUp ? "up" : "down") + (down ? " pressed" : " released"));
  }

 private:
  // Joins the event's name with each touch's id in the order given: a began with touches 1 and 2
  // logs "began 1 2".
  void add(const char* what, const std::vector<Touch>& touches) {
    std::string entry = what;
    for (const Touch& t : touches) entry += " " + std::to_string(t.id);
    log.push_back(entry);
  }
};

// Swaps the log out, which leaves the recorder's log empty, so each check sees only the events
// since the last take.
std::vector<std::string> take(Recorder& r) {
  std::vector<std::string> log;
  log.swap(r.log);
  return log;
}

using Log = std::vector<std::string>;

// Expects an unknown name to be refused with a message that lists the known back ends. Only one
// application may live at a time: a second creation or a direct HeadlessApplication throws.
// shared() points at the live one and is null once it is destroyed, while the URL opener's back
// end name stays.
TEST(Application, ChosenByName) {
  try {
    platform::createApplication("nosuch");
    FAIL() << "an unknown back end was accepted";
  } catch (const platform::ApplicationError& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("known: sdl, headless")) << error.what();
  }
  auto application = platform::createApplication("headless");
  EXPECT_STREQ("headless", application->backendName());
  EXPECT_EQ(application.get(), platform::Application::shared());
  EXPECT_STREQ("headless", platform::urlOpenerBackendName());
  EXPECT_THROW(platform::createApplication("headless"), platform::ApplicationError);
  EXPECT_THROW(platform::HeadlessApplication(), platform::ApplicationError);
  application.reset();
  EXPECT_EQ(nullptr, platform::Application::shared());
  EXPECT_STREQ("headless", platform::urlOpenerBackendName());
}

// Expects becomeActive before launch, a second becomeActive and a resignActive while not active to
// log nothing, and a second launch to throw.
TEST(Application, LifecycleRunsInOrderAndOnlyWhenItMeansSomething) {
  Recorder recorder;
  platform::HeadlessApplication application;
  application.becomeActive();  // before launch: nothing
  application.launch(recorder);
  EXPECT_THROW(application.launch(recorder), platform::ApplicationError);
  application.becomeActive();  // active already
  application.resignActive();
  application.resignActive();  // not active
  application.becomeActive();
  EXPECT_EQ(take(recorder), (Log{"launched", "active", "resign", "active"}));

  // Only the first code is kept, so finish returns 3 both times. After termination the delegate is
  // dropped, becomeActive logs nothing and performOnMainThreadAndWait returns false.
  application.terminate(3);
  application.terminate(4);  // the first request wins
  EXPECT_EQ(3, application.finish());
  EXPECT_EQ(3, application.finish());
  application.becomeActive();
  EXPECT_EQ(take(recorder), (Log{"terminate"}));
  EXPECT_EQ(nullptr, application.delegate());
  EXPECT_FALSE(application.performOnMainThreadAndWait([] {}));
}

// run launches and activates the delegate, then serves the worker's three main-thread calls until
// the third one terminates with 9, which run returns.
TEST(Application, RunServesWorkUntilTerminated) {
  platform::HeadlessApplication application;
  std::thread worker;
  struct Starter : Recorder {
    platform::HeadlessApplication* application;
    std::thread* worker;
    int served = 0;
    void applicationDidBecomeActive() override {
      Recorder::applicationDidBecomeActive();
      *worker = std::thread([this] {
        for (int i = 0; i < 3; ++i)
          application->performOnMainThreadAndWait([this] {
            if (++served == 3) application->terminate(9);
          });
      });
    }
  } starter;
  starter.application = &application;
  starter.worker = &worker;
  EXPECT_EQ(9, application.run(starter));
  worker.join();
  EXPECT_EQ(3, starter.served);
  EXPECT_EQ(starter.log, (Log{"launched", "active", "terminate"}));
}

// Launches with the recorder and puts one 320 x 480 view, which answers to the recorder, into a
// visible key window. The take clears what the setup logged, so each test sees only its own
// events.
class TouchDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    application.launch(recorder);
    window = application.createWindow({0, 0, 320, 480});
    view = application.createGLView({0, 0, 320, 480});
    view->setResponder(&recorder);
    window->addSubview(*view);
    window->makeKeyAndVisible();
    take(recorder);
  }
  // Takes the view out of the window before the fixture's members are destroyed.
  void TearDown() override { window->removeSubview(*view); }

  Recorder recorder;
  platform::HeadlessApplication application;
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::GLView> view;
};

// Traced: the first move is dropped because 1 is not down. The began delivers 1 once. The move
// drops 3. The end delivers 2 once, and the cancel of the ended 2 is dropped. The new began of the
// down 1 first ends it. resignActive cancels 1 before it logs resign, so the last end finds
// nothing down.
TEST_F(TouchDelivery, OnlyTouchesThatAreDownMoveOrEnd) {
  application.touchesMoved({{1, 0, 0}});
  application.touchesBegan({{1, 0, 0}, {2, 0, 0}, {1, 5, 5}});  // one id twice: once
  application.touchesMoved({{1, 1, 1}, {3, 1, 1}});
  application.touchesEnded({{2, 0, 0}, {2, 0, 0}});
  application.touchesCancelled({{2, 0, 0}});
  application.touchesBegan({{1, 2, 2}});  // down already: it ends first
  application.resignActive();             // what is down is cancelled
  application.touchesEnded({{1, 0, 0}});
  EXPECT_EQ(take(recorder),
            (Log{"began 1 2", "moved 1", "ended 2", "ended 1", "began 1", "cancelled 1", "resign"}));
}

// Hardware keys reach the responder of the key window's view.
TEST_F(TouchDelivery, InputGoesToTheKeyWindowsTopView) {
  application.hardwareKey(platform::HardwareKey::VolumeUp, true);
  application.hardwareKey(platform::HardwareKey::VolumeDown, false);
  EXPECT_EQ(take(recorder), (Log{"up pressed", "down released"}));

  // With no view in the window, the touch and the key reach no one, but the touch is still counted
  // as down.
  window->removeSubview(*view);
  application.touchesBegan({{1, 0, 0}});
  application.hardwareKey(platform::HardwareKey::VolumeUp, true);
  EXPECT_TRUE(take(recorder).empty());
  // The touch still counts as down, so its end is not dropped as unknown.
  window->addSubview(*view);
  application.touchesEnded({{1, 0, 0}});
  EXPECT_EQ(take(recorder), (Log{"layout", "ended 1"}));
}

// Checks the state that can be set and the 320 x 480 screen. Time can be moved back past zero: 42
// advanced by -50 reads -8.
TEST(Application, StatusBarIdleTimerAndScreen) {
  platform::HeadlessApplication application;
  EXPECT_EQ(platform::InterfaceOrientation::Portrait, application.statusBarOrientation());
  application.setStatusBarOrientation(platform::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(platform::InterfaceOrientation::LandscapeLeft, application.statusBarOrientation());
  application.setIdleTimerDisabled(true);
  EXPECT_TRUE(application.isIdleTimerDisabled());
  application.setStatusBarHidden(true);
  EXPECT_TRUE(application.isStatusBarHidden());
  platform::Rect bounds = application.mainScreenBounds();
  EXPECT_EQ(320, bounds.width);
  EXPECT_EQ(480, bounds.height);
  application.setTimeMicros(42);
  application.advanceTimeMicros(-50);
  EXPECT_EQ(-8, application.currentTimeMicros());
}

}  // namespace
