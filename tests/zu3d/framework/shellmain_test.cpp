// The process entry's work, end to end on the headless back end: settings from the
// command line, the folders, the exit code of a quitting game, and a launch that fails.

#include "ShellTestSupport.h"

#include <io/Settings.h>
#include <lang/Exception.h>
#include <platform/folders.h>

#include <support/Messages.h>

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>

#include <sys/stat.h>

namespace shelltest {
namespace {

class ShellMainTest : public ::testing::Test {
 protected:
  ~ShellMainTest() override {
    clearHooks();
    io::Settings::instance().clear();
    platform::setDocumentsPath(platform::defaultDocumentsFolder());
  }

  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return shellMain(static_cast<int>(args.size()), argv.data());
  }

  zutest::TempFolder folder;
  std::vector<std::string> log;
};

TEST_F(ShellMainTest, RunsTheGameWithTheSettingsFoldersAndExitsWithItsCode) {
  std::string error;
  ASSERT_TRUE(platform::makeFolders(folder / "bundle", error));
  zutest::writeFile(folder / "bundle/zu.settings", "greeting=from the bundle\n");
  std::string seenBundle;
  setHooks(
      [&](framework::App::Configuration&, framework::OSInterface& os) {
        lang::String path = os.getDefaultDataPath();
        seenBundle.assign(path.data(), static_cast<std::size_t>(path.length()));
      },
      [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
        auto* app = new RecordingApp(os, log);
        app->nextFrame = RecordingApp::QUIT;
        app->quitCode = 7;
        return app;
      });
  int code = run({"--data-dir=" + folder / "bundle", "--documents-dir=" + folder / "new/documents",
                  "--platform=headless"});
  EXPECT_EQ(7, code);
  EXPECT_EQ(folder / "bundle", seenBundle);
  EXPECT_EQ(log.back(), "~App");
  struct stat info {};
  EXPECT_EQ(0, stat((folder / "new/documents").c_str(), &info));
  EXPECT_EQ("from the bundle", zutest::text(io::Settings::instance().getString("greeting")));
}

TEST_F(ShellMainTest, ALaunchThatFailsIsReportedAndGivesOne) {
  setHooks(nullptr, [](framework::OSInterface*, gr::Context*) -> framework::App* {
    lang::throwError(lang::Exception(lang::Format("no game today")));
  });
  ::testing::internal::CaptureStderr();
  int code = run({"--data-dir=" + folder.path(), "--documents-dir=" + folder.path(), "--platform=headless"});
  EXPECT_EQ("ERROR: no game today\n", ::testing::internal::GetCapturedStderr());
  EXPECT_EQ(1, code);
}

TEST_F(ShellMainTest, ACountedRunShowsThatManyFramesAndKeepsTheLastAsAScreenshot) {
  RecordingApp* app = nullptr;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    app = new RecordingApp(os, log);
    app->clearColor = 0xFF00FF00;
    app->logFrames = true;
    return app;
  });
  const std::string shot = folder / "shot.png";
  EXPECT_EQ(0, run({"--data-dir=" + folder.path(), "--documents-dir=" + folder.path(), "--platform=headless",
                    "--frames=5", "--screenshot=" + shot}));
  EXPECT_EQ(5, std::count(log.begin(), log.end(), "update"));
  EXPECT_EQ(log.back(), "~App");

  // The picture as the player sees it: the screen in the shell's landscape orientation,
  // all green.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, shot.c_str())) << png.message;
  png.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(png.width, 480u);
  EXPECT_EQ(png.height, 320u);
  EXPECT_EQ(std::vector<png_byte>({0, 255, 0, 255}), std::vector<png_byte>(rgba.begin(), rgba.begin() + 4));
  EXPECT_EQ(std::vector<png_byte>({0, 255, 0, 255}), std::vector<png_byte>(rgba.end() - 4, rgba.end()));
}

TEST_F(ShellMainTest, ACountedRunGivesOneWhenAFrameFails) {
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    auto* app = new RecordingApp(os, log);
    app->nextFrame = RecordingApp::THROW_ENGINE;
    return app;
  });
  EXPECT_EQ(1, run({"--data-dir=" + folder.path(), "--documents-dir=" + folder.path(), "--platform=headless",
                    "--frames=5"}));
  EXPECT_EQ(log.back(), "~App");
}

TEST_F(ShellMainTest, BadSettingsAreReported) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  zutest::writeFile(folder / "file", "x");
  const Case cases[] = {
      {{"--platform=nosuch", "--documents-dir=" + folder.path()}, "ERROR: unknown platform back end \"nosuch\""},
      {{"--documents-dir=" + folder / "file/below"}, "ERROR: cannot make the folder"},
      {{"--documents-dir=" + folder.path(), "--frames=-1"}, "ERROR: Setting frames must be 0 or more"},
      {{"--documents-dir=" + folder.path(), "--frames=many"}, "ERROR: Setting frames"},
      {{"--documents-dir=" + folder.path(), "--window-scale=17"}, "ERROR: Setting window_scale must be 0 to 16"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, run(c.args));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, err.find(c.error)) << err;
    io::Settings::instance().clear();
  }
}

}  // namespace
}  // namespace shelltest
