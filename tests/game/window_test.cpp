// The game in a desktop window on the X display, over a data set whose script fails in
// its update: the frames stop, the window's title says that the game stopped and why, the
// window shows the whole reason over the dimmed picture, and closing the window, or a
// counted run, still ends the program. Runs only where a display server is (scripts/test
// starts Xvfb for it); elsewhere it is skipped with the reason.
#include "GameTestSupport.h"

#include "support/PngReader.h"
#include "support/ScopedEnv.h"

#include <GameApp.h>
#include <GameLua.h>
#include <framework/AppController.h>
#include <framework/MyEAGLView.h>
#include <io/Settings.h>
#include <platform/application.h>
#include <platform/desktop.h>
#include <platform/folders.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

using namespace gamecore;

namespace {

// The update fails at frame failAt, or once failNow is set, with a reason of many lines'
// length.
const char* const FAILING_UPDATE = R"(
frames = 0
failAt = 3
function onUpdate()
  frames = frames + 1
  if frames == failAt or failNow then
    _G.error("the tower fell over\n" .. _G.string.rep("and every stone rolled away ", 60))
  end
end
)";

// The screen's pixels that are light (the notice's text) among those of a picture of the
// screen, scale x scale picture pixels each: (x, y) of the screen is picture pixel
// (x * scale, y * scale).
struct Picture {
  int width = 0;
  int height = 0;
  int scale = 1;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y * scale) * std::size_t(width) + std::size_t(x * scale)) * 4]; }
  int lightPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += std::min({at(x, y)[0], at(x, y)[1], at(x, y)[2]}) > 128;
    return n;
  }
};

// The landscape screen (480 x 320) under the notice of a long reason: the picture a
// quarter as bright; the heading, the reason and the closing line from the top to the
// bottom margin, within the side margins.
void expectTheNoticeOfALongReason(const Picture& picture) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(picture.at(0, 0)[c], 255 / 4, 10) << "the picture is not dimmed";
  EXPECT_GT(picture.lightPixels(12, 12, 240, 60), 100) << "no heading or reason at the top";
  EXPECT_GT(picture.lightPixels(12, 240, 468, 300), 100) << "the reason does not reach down to the closing line";
  EXPECT_EQ(picture.lightPixels(0, 0, 10, 320), 0) << "text in the left margin";
  EXPECT_EQ(picture.lightPixels(470, 0, 480, 320), 0) << "text in the right margin";
  EXPECT_EQ(picture.lightPixels(0, 0, 480, 10), 0) << "text in the top margin";
  EXPECT_EQ(picture.lightPixels(0, 310, 480, 320), 0) << "text in the bottom margin";
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no display server (DISPLAY is not set); scripts/test starts Xvfb for this test";
    // Pixels must not depend on the machine's GPU.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    useTestKeys();
    minimalGame(FAILING_UPDATE).write(dir.path() + "/data_iphone");
  }
  void TearDown() override {
    io::Settings::instance().clear();
    platform::setBundlePath(platform::executableFolder());
    platform::setDocumentsPath(platform::documentsRoot());
  }

  zutest::TempFolder dir;
};

TEST_F(GameWindowTest, AScriptErrorStopsTheFramesTheWindowShowsWhyAndClosingStillEnds) {
  useDocumentsFolder(dir.path() + "/docs");
  platform::setBundlePath(dir.path());
  AppController controller;  // outlives the application
  std::unique_ptr<platform::Application> application;
  try {
    application = platform::createApplication("sdl");
  } catch (const platform::ApplicationError& error) {
    GTEST_SKIP() << "the desktop back end cannot start here: " << error.what();
  }
  // Runs the loop until pred holds (false only when it never does).
  auto runUntil = [&](auto pred) { return zutest::waitUntil(pred, [&] { application->runOnce(20); }); };

  // The window as the player sees it.
  auto windowPicture = [] {
    Picture picture;
    platform::desktop::windowSize(picture.width, picture.height);
    picture.scale = platform::desktop::windowScale();
    picture.rgba.resize(std::size_t(picture.width) * std::size_t(picture.height) * 4);
    platform::desktop::readWindowPixels(0, 0, picture.width, picture.height, picture.rgba.data());
    return picture;
  };

  ::testing::internal::CaptureStderr();
  application->launch(controller);
  EXPECT_EQ(platform::desktop::windowTitle(), "zu");
  GameLua& game = *static_cast<GameApp*>(controller.app())->getGameLua();
  game.setNumber("failAt", 0);  // not until asked
  const unsigned long first = controller.contentView()->view().presentCount();
  ASSERT_TRUE(runUntil([&] { return controller.contentView()->view().presentCount() >= first + 3; })) << "no frames";
  const Picture running = windowPicture();
  EXPECT_EQ(running.lightPixels(0, 0, 480, 320), 480 * 320) << "the game's white screen does not show";

  game.setBoolean("failNow", true);
  ASSERT_TRUE(runUntil([&] { return controller.isStoppedOnError(); })) << "the script's error never came";
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Exception from game:"), std::string::npos) << report;

  const std::string title = platform::desktop::windowTitle();
  EXPECT_EQ(title.rfind("zu - the game stopped: ", 0), 0u) << title;
  EXPECT_NE(title.find("the tower fell over"), std::string::npos) << title;
  EXPECT_FALSE(controller.isUpdating());

  // The window shows the notice, and still does after the main loop ran on.
  expectTheNoticeOfALongReason(windowPicture());
  application->runOnce(20);
  expectTheNoticeOfALongReason(windowPicture());

  // The stopped game's window still hears the player: closing it ends the program.
  platform::desktop::queueClose();
  ASSERT_TRUE(runUntil([&] { return application->terminationRequested(); })) << "closing the window did nothing";
  EXPECT_EQ(application->finish(), 0);
}

// The program itself, counting frames in a window: the run ends at the script's error
// with 1, and the screenshot of the last frame shown, the notice, is still written.
TEST_F(GameWindowTest, ACountedRunInAWindowEndsAtTheScriptsErrorAndKeepsItsScreenshot) {
  const std::string shot = dir / "shot.png";
  zutest::ScopedEnv platformName("ZU_PLATFORM", "sdl");
  zutest::ScopedEnv data("ZU_DATA_DIR", dir.path().c_str());
  zutest::ScopedEnv documents("ZU_DOCUMENTS_DIR", (dir / "docs").c_str());
  zutest::ScopedEnv content("ZU_CONTENT_KEY", CONTENT_KEY_HEX);
  zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
  zutest::ScopedEnv audio("ALSOFT_DRIVERS", "null");
  zutest::ScopedEnv frames("ZU_FRAMES", "600");
  zutest::ScopedEnv screenshot("ZU_SCREENSHOT", shot.c_str());
  // The program's own build has no suppressions built in: the window system's libraries
  // would otherwise end it with a leak report (and its exit code).
  zutest::ScopedEnv leaks("LSAN_OPTIONS", "suppressions=" ZU_TESTS_DIR "/lsan.supp:print_suppressions=0");
  // Before a counted run in a window ended on a frame's exception, it waited for ever:
  // the timeout makes that a failure (124) rather than a hang.
  const std::string command = std::string("timeout 120 ") + ZU_GAME_PROGRAM + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("the tower fell over"), std::string::npos) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;

  // A PNG of the landscape screen as the player saw it: 480x320 in its header.
  const std::string png = readFile(shot);
  ASSERT_GE(png.size(), 24u) << output;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto bigEndian = [&](std::size_t at) {
    return (unsigned(static_cast<unsigned char>(png[at])) << 24) | (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
           (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(bigEndian(16), 480u);
  EXPECT_EQ(bigEndian(20), 320u);

  // What the window showed last: the notice over the game's dimmed picture.
  const framework::Screenshot written = zutest::readPng(shot);
  Picture picture;
  picture.width = written.width;
  picture.height = written.height;
  picture.rgba = written.rgba;
  expectTheNoticeOfALongReason(picture);
}

}  // namespace
