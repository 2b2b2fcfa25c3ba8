// The game in the desktop's window, turned over with the keyboard: the arrow keys tilt
// the device while held, the accelerometer's average follows the readings, the game
// turns the screen to the other landscape once the average passes 0.75 and locks the
// social client's interface to match, and the window keeps the picture upright. Runs
// only where a display server is (scripts/test starts Xvfb for it); elsewhere it is
// skipped with the reason.

#include "GameTestSupport.h"
#include "VeltraGameSupport.h"

#include <framework/AppController.h>
#include <math/float3.h>
#include <pf/AccelerometerImpl.h>
#include <platform/application.h>
#include <platform/desktop.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace gamecore {
namespace {

class DesktopFlipTest : public zutest::VeltraTest {
 protected:
  void SetUp() override {
    VeltraTest::SetUp();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no display server (DISPLAY is not set); scripts/test starts Xvfb for this test";
    prepareVeltraGame(m_folder / "bundle", m_folder.path(), APP_ID, APP_SECRET);
    pf::AccelerometerImpl::sm_data = math::float3(0, 0, 0);
    pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0, 0, 0);
    try {
      m_application = platform::createApplication("sdl");
    } catch (const platform::ApplicationError& error) {
      GTEST_SKIP() << "the desktop back end cannot start here: " << error.what();
    }
  }

  void TearDown() override {
    if (m_application) m_application->finish();
    m_application.reset();
    forgetVeltraGame();
    VeltraTest::TearDown();
  }

  // Runs the loop until done holds (false only when it never does).
  bool runUntil(const std::function<bool()>& done) {
    return zutest::waitUntil(done, [&] { m_application->runOnce(20); });
  }

  int orientation() const { return int(m_controller.context()->orientation()); }
  float filteredY() const { return pf::AccelerometerImpl::sm_dataSmoothed.y; }
  int clientLock() const { return VTPrivateSession::sharedInstance()->_deviceOrientationLock(); }

  // Holds a tilt key until the screen has turned to the landscape "to", recording each
  // orientation the loop passed through and the average seen when it first showed "to".
  bool tiltUntil(platform::desktop::Key key, int to, float& averageAtTurn) {
    platform::desktop::queueKey(key, true);
    const bool turned = runUntil([&] {
      if (orientation() != to) return false;
      averageAtTurn = filteredY();
      return true;
    });
    platform::desktop::queueKey(key, false);
    return turned;
  }

  // The window's pixel at a point of the 480 x 320 screen as the player sees it.
  std::vector<int> windowPixel(int x, int y) {
    const int scale = platform::desktop::windowScale();
    std::uint8_t rgba[4];
    platform::desktop::readWindowPixels(x * scale + scale / 2, y * scale + scale / 2, 1, 1, rgba);
    return {rgba[0] / 8, rgba[1] / 8, rgba[2] / 8};  // the window may be RGB565
  }
  // Whether the game's red square (its own 0..40 by 0..40) shows at the top left of the
  // window over the white background, as the game draws it.
  bool pictureUpright() {
    const std::vector<int> red{31, 0, 0}, white{31, 31, 31};
    return windowPixel(20, 20) == red && windowPixel(460, 300) == white && windowPixel(20, 300) == white &&
           windowPixel(460, 20) == white;
  }
  // Frames shown since the game's start.
  int frames() { return int(app().getGameLua()->getNumber("frameCount")); }
  GameApp& app() { return *static_cast<GameApp*>(m_controller.app()); }

  AppController m_controller;  // outlives the application
  std::unique_ptr<platform::Application> m_application;
};

TEST_F(DesktopFlipTest, HoldingAnArrowKeyTurnsTheGameToTheOtherLandscapeAndBack) {
  DataSet data = minimalGame(R"(
frameCount = 0
function onUpdate()
  frameCount = frameCount + 1
  drawRect(1, 0, 0, 1, 0, 0, 40, 40, false)
end
)");
  data.write(m_folder / "bundle/data_iphone");
  m_application->launch(m_controller);
  ASSERT_TRUE(runUntil([&] { return frames() >= 2; })) << "no frames";
  ASSERT_EQ(orientation(), 1);
  EXPECT_EQ(clientLock(), 3);
  EXPECT_TRUE(pictureUpright());

  // Tilted one way (the device's x towards 1): in this landscape the average's y follows
  // it, and the game turns once it is above 0.75.
  float average = 0;
  ASSERT_TRUE(tiltUntil(platform::desktop::Key::Right, 3, average)) << "never turned; the average reached " << filteredY();
  EXPECT_GT(average, 0.75f);
  EXPECT_EQ(clientLock(), 4);
  EXPECT_EQ(m_application->statusBarOrientation(), platform::InterfaceOrientation::LandscapeLeft);
  int width = 0, height = 0;
  platform::desktop::windowSize(width, height);
  EXPECT_EQ(width, 480 * platform::desktop::windowScale());
  EXPECT_EQ(height, 320 * platform::desktop::windowScale());
  const int turnedAt = frames();
  ASSERT_TRUE(runUntil([&] { return frames() >= turnedAt + 2; }));
  EXPECT_TRUE(pictureUpright());  // the window turned with the screen

  // Released, the device lies flat again: the average settles at 0 and the screen stays.
  ASSERT_TRUE(runUntil([&] { return filteredY() < 0.01f; }));
  EXPECT_EQ(orientation(), 3);
  EXPECT_EQ(clientLock(), 4);

  // Tilted the other way, back to the first landscape once the average is -0.75 or less.
  ASSERT_TRUE(tiltUntil(platform::desktop::Key::Left, 1, average)) << "never turned back; the average reached " << filteredY();
  EXPECT_LE(average, -0.75f);
  EXPECT_EQ(clientLock(), 3);
  EXPECT_EQ(m_application->statusBarOrientation(), platform::InterfaceOrientation::LandscapeRight);
  const int backAt = frames();
  ASSERT_TRUE(runUntil([&] { return frames() >= backAt + 2; }));
  EXPECT_TRUE(pictureUpright());
}

// Forward and back (the device's y) turn neither landscape.
TEST_F(DesktopFlipTest, TiltingForwardTurnsNothing) {
  minimalGame("frameCount = 0 function onUpdate() frameCount = frameCount + 1 end").write(m_folder / "bundle/data_iphone");
  m_application->launch(m_controller);
  platform::desktop::queueKey(platform::desktop::Key::Up, true);
  // Settled: the average's x is the reading's (its y stays 0), and frames have seen it.
  ASSERT_TRUE(runUntil([&] { return pf::AccelerometerImpl::sm_dataSmoothed.x < -0.99f; }));
  const int settledAt = frames();
  ASSERT_TRUE(runUntil([&] { return frames() >= settledAt + 2; }));
  platform::desktop::queueKey(platform::desktop::Key::Up, false);
  EXPECT_EQ(orientation(), 1);
  EXPECT_EQ(clientLock(), 3);
  EXPECT_NEAR(filteredY(), 0.f, 1e-6f);
}

}  // namespace
}  // namespace gamecore
