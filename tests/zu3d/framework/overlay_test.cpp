// The App's overlay in the shell: it sees every touch first and keeps those it takes,
// hears Escape, and while the App's frames are held it runs frames of its own, each after
// a turn of the main run loop, also across resigning and becoming active. (A stopped
// game's overlay in a window: desktop_smoke_test.cpp.)

#include "ShellTestSupport.h"

#include <framework/IphoneOSInterface.h>
#include <framework/Overlay.h>
#include <platform/runloop.h>

#include <gtest/gtest.h>

namespace shelltest {
namespace {

using Log = std::vector<std::string>;

// An overlay that takes the touches beginning in its rectangle (x below 100) and logs
// what it hears.
class RecordingOverlay : public framework::Overlay {
 public:
  explicit RecordingOverlay(Log& log) : m_log(log) {}
  bool touchBegan(std::uintptr_t touch, float x, float) override {
    if (x >= 100) return false;
    m_mine.push_back(touch);
    m_log.push_back("overlay began " + std::to_string(touch));
    return true;
  }
  bool touchMoved(std::uintptr_t touch, float, float) override { return heard("moved", touch, false); }
  bool touchEnded(std::uintptr_t touch, float, float) override { return heard("ended", touch, true); }
  bool touchCancelled(std::uintptr_t touch, float, float) override { return heard("cancelled", touch, true); }
  void framesHeld() override { m_log.push_back("overlay held"); }
  void frameAlone(gr::Context* context) override {
    ++framesAlone;
    context->clear(0xFF0000FF, true, false, false);
    context->present();
  }
  void framesStopped(gr::Context*, const std::string& reason) override { m_log.push_back("overlay stopped " + reason); }
  void escapePressed() override { m_log.push_back("overlay escape"); }

  int framesAlone = 0;

 private:
  Log& m_log;
  std::vector<std::uintptr_t> m_mine;

  bool heard(const char* what, std::uintptr_t touch, bool last) {
    for (auto it = m_mine.begin(); it != m_mine.end(); ++it) {
      if (*it != touch) continue;
      m_log.push_back(std::string("overlay ") + what + " " + std::to_string(touch));
      if (last) m_mine.erase(it);
      return true;
    }
    return false;
  }
};

class OverlayTest : public ShellTest {
 protected:
  RecordingOverlay overlay{m_log};

  void SetUp() override {
    launch();
    app().overlayToUse = &overlay;
    app().logFrames = true;
    takeLog();
  }
  void TearDown() override { platform::RunLoop::main().reset(); }
  bool frame() {
    m_application.advanceTimeMicros(16667);
    return m_application.pumpFrame(5000);
  }
};

// The overlay decides in the view's own portrait points; the App gets its touches mapped
// for the landscape screen, (y, 320 - x), as ever.
TEST_F(OverlayTest, TouchesItTakesNeverReachTheApp) {
  m_application.touchesBegan({{1, 50, 50}, {2, 150, 50}});
  m_application.touchesMoved({{1, 60, 60}, {2, 160, 60}});
  m_application.touchesEnded({{1, 60, 60}});
  m_application.touchesCancelled({{2, 160, 60}});
  EXPECT_EQ(takeLog(), (Log{"overlay began 1", "touchBegan 2 50,170", "mouseMove 50,170", "keyDown LBUTTON (was up)",
                            "overlay moved 1", "touchMoved 2 60,160", "mouseMove 60,160", "overlay ended 1",
                            "touchEnded 2 60,160", "mouseMove 60,160", "keyUp LBUTTON (was down)"}));
}

TEST_F(OverlayTest, EscapeGoesToTheOverlayAndTheVolumeKeysStillToTheApp) {
  m_application.hardwareKey(platform::HardwareKey::Escape, true);
  m_application.hardwareKey(platform::HardwareKey::Escape, false);
  m_application.hardwareKey(platform::HardwareKey::VolumeUp, true);
  EXPECT_EQ(takeLog(), (Log{"overlay escape", "keyDown VOLUME_UP (was up)"}));
  app().overlayToUse = nullptr;
  m_application.hardwareKey(platform::HardwareKey::Escape, true);  // no overlay: nobody
  EXPECT_EQ(takeLog(), Log{});
}

TEST_F(OverlayTest, WhileTheFramesAreHeldTheOverlayRunsItsOwnAfterEachTurnOfTheRunLoop) {
  int fired = 0;
  platform::RunLoop::main().performLater([&] { ++fired; });
  ASSERT_TRUE(frame());
  EXPECT_EQ(fired, 1);  // the App's frames turn the run loop too
  EXPECT_EQ(takeLog(), Log{"update"});

  m_controller.osInterface()->stopUpdate();
  EXPECT_EQ(takeLog(), Log{"overlay held"});
  EXPECT_TRUE(m_controller.isHeld());
  EXPECT_TRUE(m_controller.isRunningOverlay());
  EXPECT_FALSE(m_controller.isUpdating());
  for (int i = 0; i < 5; ++i) {
    platform::RunLoop::main().performLater([&] { ++fired; });
    ASSERT_TRUE(frame());
  }
  EXPECT_EQ(fired, 6);
  EXPECT_GE(overlay.framesAlone, 4);  // one request may be the App's last, which does nothing now
  EXPECT_EQ(takeLog(), Log{});

  // Resigning stops the overlay's frames; becoming active brings them back, not the App's.
  m_application.resignActive();
  EXPECT_FALSE(m_controller.isRunningOverlay());
  m_application.becomeActive();
  EXPECT_TRUE(m_controller.isRunningOverlay());
  EXPECT_FALSE(m_controller.isUpdating());
  const int alone = overlay.framesAlone;
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame());
  EXPECT_GE(overlay.framesAlone, alone + 1);
  EXPECT_EQ(takeLog(), (Log{"activate 0", "activate 1"}));

  m_controller.osInterface()->startUpdate();
  EXPECT_FALSE(m_controller.isHeld());
  EXPECT_FALSE(m_controller.isRunningOverlay());
  EXPECT_TRUE(m_controller.isUpdating());
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame());
  const Log after = takeLog();
  EXPECT_FALSE(after.empty());
  for (const std::string& line : after) EXPECT_EQ(line, "update");
}

TEST_F(OverlayTest, WithoutAnOverlayAHoldJustStopsTheFrames) {
  app().overlayToUse = nullptr;
  m_controller.osInterface()->stopUpdate();
  EXPECT_TRUE(m_controller.isHeld());
  EXPECT_FALSE(m_controller.isRunningOverlay());
  EXPECT_FALSE(m_controller.isUpdating());
  m_controller.osInterface()->startUpdate();
  EXPECT_TRUE(m_controller.isUpdating());
  ASSERT_TRUE(frame());
  EXPECT_EQ(takeLog(), Log{"update"});
}

// Headless nobody watches the screen: a frame's exception stops the frames, and the
// overlay is not asked to draw over them.
TEST_F(OverlayTest, HeadlessAStoppedGameLeavesTheOverlayAlone) {
  app().nextFrame = RecordingApp::THROW_ENGINE;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(frame());
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(m_controller.isStoppedOnError());
  EXPECT_EQ(takeLog(), Log{"update"});
}

}  // namespace
}  // namespace shelltest
