// The process entry's work, end to end on the headless back end: settings from the
// command line, the folders, the exit code of a quitting game, and a launch that fails.

#include "ShellTestSupport.h"

#include <io/KnownSettings.h>
#include <io/Settings.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <platform/files.h>
#include <platform/folders.h>

#include <support/Messages.h>
#include <support/ScopedEnv.h>

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace shelltest {
namespace {

// Runs shellMain inside the test process. Hooks replace the configuration step and the making of
// the App, and each test gets its own temporary folder plus a log that the RecordingApp it builds
// writes to.
class ShellMainTest : public ::testing::Test {
 protected:
  // Undoes the process-wide state that a run leaves behind: the installed hooks, the settings
  // singleton, and the documents path, which goes back to the default root so the next test does
  // not inherit this test's folder.
  ~ShellMainTest() override {
    clearHooks();
    io::Settings::instance().clear();
    platform::setDocumentsPath(platform::documentsRoot());
  }

  // Builds argv the way a process receives it: the program name "game", then the given arguments,
  // then a null pointer. argc counts the name but not the null, so run({"--frames=5"}) passes argc
  // 2.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    // &arg[0] is a writable char* into each string. args is this call's own copy and lives until
    // shellMain returns, so every pointer stays valid for the whole run.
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
  // The first hook runs before any App exists and records the bundle path that the OS interface
  // reports. The second hook builds an App that quits on its first frame with code 7, which
  // shellMain must return.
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
  // The folder new/documents does not exist yet. The stat below shows that shellMain makes it,
  // including the missing parent.
  int code = run({"--data-dir=" + folder / "bundle", "--documents-dir=" + folder / "new/documents",
                  "--platform=headless"});
  EXPECT_EQ(7, code);
  EXPECT_EQ(folder / "bundle", seenBundle);
  // "~App" as the last entry shows the App was destroyed at the end of the run and nothing was
  // logged after it.
  EXPECT_EQ(log.back(), "~App");
  struct stat info {};
  EXPECT_EQ(0, stat((folder / "new/documents").c_str(), &info));
  // The bundle's zu.settings was read into the settings singleton and is still there after
  // shellMain returns. The destructor clears it.
  EXPECT_EQ("from the bundle", zutest::text(io::Settings::instance().getString("greeting")));
}

TEST_F(ShellMainTest, ALaunchThatFailsIsReportedAndGivesOne) {
  // This hook throws instead of returning an App. shellMain must catch the exception, print its
  // text after "ERROR: " on stderr, and return 1.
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
  // With --frames=5 the run updates exactly five times, ends by itself with exit code 0, and still
  // destroys the App.
  EXPECT_EQ(5, std::count(log.begin(), log.end(), "update"));
  EXPECT_EQ(log.back(), "~App");

  // The picture as the player sees it: the screen in the shell's landscape orientation,
  // all green.
  png_image png{};
  // libpng's simplified API needs the version set before begin_read. Setting format to RGBA
  // afterwards asks for 4 bytes per pixel, whatever the file stores.
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, shot.c_str())) << png.message;
  png.format = PNG_FORMAT_RGBA;
  // For RGBA, PNG_IMAGE_SIZE is width times height times 4; here that is 480 × 320 × 4 = 614400
  // bytes.
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));
  EXPECT_EQ(png.width, 480u);
  EXPECT_EQ(png.height, 320u);
  // clearColor 0xFF00FF00 must come out as the bytes 0,255,0,255. The check covers the first and
  // the last pixel of the image.
  EXPECT_EQ(std::vector<png_byte>({0, 255, 0, 255}), std::vector<png_byte>(rgba.begin(), rgba.begin() + 4));
  EXPECT_EQ(std::vector<png_byte>({0, 255, 0, 255}), std::vector<png_byte>(rgba.end() - 4, rgba.end()));
}

// A frame that throws in a counted run makes the exit code 1. The App is still destroyed.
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

// Where no display is named, a window cannot be asked for: the run ends at once, in one
// line that says why and how to run without one. Left to choose, the program runs
// headless and says so in one line.
TEST_F(ShellMainTest, WithoutADisplayTheDesktopFailsAndTheChoiceIsHeadless) {
  // Passing nullptr unsets both variables for this test's scope; each ScopedEnv restores its
  // variable when the test ends.
  zutest::ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  bool launched = false;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    launched = true;
    auto* app = new RecordingApp(os, log);
    app->clearColor = 0xFF00FF00;  // a frame that presents
    app->logFrames = true;
    return app;
  });
  ::testing::internal::CaptureStderr();
  // --platform=sdl asks for a window outright. With no display the run fails before the App hook
  // is called, so launched stays false.
  EXPECT_EQ(1, run({"--data-dir=" + folder.path(), "--documents-dir=" + folder.path(), "--platform=sdl",
                    "--frames=3"}));
  const std::string failed = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(launched);
  EXPECT_EQ(failed.rfind("ERROR: ", 0), 0u) << failed;
  EXPECT_NE(failed.find("no display"), std::string::npos) << failed;
  EXPECT_NE(failed.find("--platform=headless"), std::string::npos) << failed;
  // Exactly one newline: the reason and the hint to use --platform=headless share a single line.
  EXPECT_EQ(std::count(failed.begin(), failed.end(), '\n'), 1) << failed;

  // Without this clear, platform=sdl from the failed run would still be set and would force a
  // window again.
  io::Settings::instance().clear();  // the options of the run before
  ::testing::internal::CaptureStderr();
  // No --platform is given, so the program chooses. With no display it picks headless, says so on
  // stderr, runs the three frames and exits 0.
  EXPECT_EQ(0, run({"--data-dir=" + folder.path(), "--documents-dir=" + folder.path(), "--frames=3"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Note: no display here (DISPLAY and WAYLAND_DISPLAY are unset): running the game headless.\n");
  EXPECT_TRUE(launched);
  EXPECT_EQ(3, std::count(log.begin(), log.end(), "update"));
}

// Settings from the environment are checked the same way as the command line, but the result
// differs. The exit code is 1, not 2, and the message names neither an option nor --help.
TEST_F(ShellMainTest, BadSettingsFromTheEnvironmentOrTheFoldersAreReportedAndGiveOne) {
  zutest::writeFile(folder / "file", "x");
  {
    zutest::ScopedEnv frames("ZU_FRAMES", "-1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, run({"--documents-dir=" + folder.path()}));
    EXPECT_EQ("ERROR: Setting frames must be 0 or more\n", ::testing::internal::GetCapturedStderr());
  }
  {
    zutest::ScopedEnv platform("ZU_PLATFORM", "nosuch");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, run({"--documents-dir=" + folder.path()}));
    // Only the start of the message is fixed here, so find() returning 0 checks just that prefix.
    EXPECT_EQ(0u, ::testing::internal::GetCapturedStderr().find("ERROR: unknown platform back end \"nosuch\""));
  }
  // In the first case the documents folder lies below a plain file and cannot be made. In the
  // second the bundle folder does not exist.
  const std::vector<std::string> cases[] = {
      {"--documents-dir=" + folder / "file/below"},
      {"--data-dir=" + folder / "none", "--documents-dir=" + folder.path()},
  };
  const char* const errors[] = {"ERROR: cannot make the folder", "ERROR: Bundle folder " };
  for (int i = 0; i < 2; ++i) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, run(cases[i]));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, err.find(errors[i])) << err;
    // Each case starts from empty settings, so the first case's documents folder cannot carry into
    // the second.
    io::Settings::instance().clear();
  }
}

TEST_F(ShellMainTest, HelpListsTheOptionsAndEverySettingAndStartsNothing) {
  bool started = false;
  setHooks([&](framework::App::Configuration&, framework::OSInterface&) { started = true; }, nullptr);
  // "-h" still wins after the invalid --frames=-1, and "--help" wins after the stray "level1",
  // which on its own gives 2. All three runs exit 0 and print only to stdout.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--frames=-1", "-h"}, {"level1", "--help"}}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, run(args));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(0u, out.find("Usage: game [--name=value ...]\n")) << out;
    EXPECT_NE(out.find("  -h, --help "), std::string::npos);
    for (const io::KnownSettings::Entry& entry : io::KnownSettings::all()) {
      // Every known setting gets its own entry: its name on a line indented two spaces, then
      // "default:" on the next line indented six.
      const size_t at = out.find("\n  " + std::string(entry.name) + "\n      default: ");
      EXPECT_NE(at, std::string::npos) << entry.name;
    }
    EXPECT_EQ(out.find('`'), std::string::npos);
    // The loop walks from newline to newline and checks that each line has at most 80 characters.
    // Any text after the last newline is not checked.
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << out.substr(start, end - start);
  }
  EXPECT_FALSE(started);
  // Help stores nothing into the settings, not even the --frames given before it.
  EXPECT_FALSE(io::Settings::instance().has("frames"));
}

// A command line that is wrong ends the program with 2 before anything starts, with a
// message that names the option and never holds a value.
TEST_F(ShellMainTest, WrongOptionsAreNamedAndGiveTwo) {
  bool started = false;
  setHooks([&](framework::App::Configuration&, framework::OSInterface&) { started = true; }, nullptr);
  // 63 characters, one short of the 64 hexadecimal digits that content_key requires.
  const std::string key(63, 'c');
  // The cases cover close misspellings that get a suggestion, names that match only by case, an
  // empty name, and stray arguments with control characters printed escaped. They also cover a
  // missing value, including a value given as a separate argument, and values that fail a
  // setting's check. Dashed option names map to underscored setting names, and the underscored
  // form is accepted too.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--data=/games/x"}, "ERROR: unknown option --data; did you mean --data-dir?; see game --help\n"},
      {{"--scale=2"}, "ERROR: unknown option --scale; did you mean --window-scale?; see game --help\n"},
      {{"--frames=5", "--nosuch=1"}, "ERROR: unknown option --nosuch; see game --help\n"},
      {{"--Frames=5"}, "ERROR: unknown option --Frames; see game --help\n"},
      {{"--=5"}, "ERROR: unknown option --; see game --help\n"},
      {{"level1"}, "ERROR: unexpected argument \"level1\": the options are --name=value; see game --help\n"},
      {{"-x\x1b"}, "ERROR: unexpected argument \"-x\\x1b\": the options are --name=value; see game --help\n"},
      {{"--frames"}, "ERROR: the option --frames needs a value: --frames=VALUE; see game --help\n"},
      {{"--content-key", key}, "ERROR: the option --content-key needs a value: --content-key=VALUE; see game --help\n"},
      {{"--frames=-1"}, "ERROR: Setting frames must be 0 or more (the option --frames); see game --help\n"},
      {{"--window_scale=17"},
       "ERROR: Setting window_scale must be 0 to 16 (the option --window_scale); see game --help\n"},
      {{"--platform=nosuch"},
       "ERROR: Setting platform must be sdl or headless (the option --platform); see game --help\n"},
      {{"--debug-output=loud"},
       "ERROR: Setting debug_output must be true or false (the option --debug-output); see game --help\n"},
      {{"--content-key=" + key},
       "ERROR: Setting content_key must be 64 hexadecimal digits (the option --content-key); see game --help\n"},
      {{"--game-id=../up"},
       "ERROR: Setting game_id must be 1 to 64 letters, digits, '.', '-' and '_', not beginning with '.' (the option "
       "--game-id); see game --help\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // 2 is for a wrong command line. It sets these failures apart from launch failures, which give
    // 1.
    EXPECT_EQ(2, run(c.args));
    EXPECT_EQ(c.error, ::testing::internal::GetCapturedStderr());
    // Nothing on stdout: a wrong command line does not print the usage.
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    // Nothing of a wrong command line is taken, not even its good options.
    EXPECT_FALSE(io::Settings::instance().has("frames"));
  }
  EXPECT_FALSE(started);
}

// With no documents folder given, each game has its own under $XDG_DATA_HOME/zu: named
// by the game_id of its bundle folder's settings, else after the bundle folder.
class ShellDocumentsTest : public ShellMainTest {
 protected:
  // alpha names itself with game_id and beta sets none. The configure hook copies documentsPath()
  // into seen, and the App quits on its first frame.
  ShellDocumentsTest() {
    std::string error;
    EXPECT_TRUE(platform::makeFolders(folder / "alpha", error));
    EXPECT_TRUE(platform::makeFolders(folder / "beta", error));
    zutest::writeFile(folder / "alpha/zu.settings", "game_id=alpha\n");
    setHooks([&](framework::App::Configuration&, framework::OSInterface&) { seen = platform::documentsPath(); },
             [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
               auto* app = new RecordingApp(os, log);
               app->nextFrame = RecordingApp::QUIT;
               return app;
             });
  }

  // The documents folder of a run of the bundle folder, "" when it failed.
  std::string documentsOf(const std::string& bundle, std::vector<std::string> more = {}) {
    // A run that fails before the configure hook then leaves seen empty, so the result is "".
    seen.clear();
    // data-dir and platform come first, and the caller's extra options follow them.
    more.insert(more.begin(), {"--data-dir=" + bundle, "--platform=headless"});
    EXPECT_EQ(0, run(more));
    // Clearing keeps this run's settings, such as a game_id from the command line, out of the next
    // call.
    io::Settings::instance().clear();
    return seen;
  }

  // folder belongs to the base class and is already built here. XDG_DATA_HOME points into it for
  // the whole test and is restored afterwards.
  zutest::ScopedEnv xdg{"XDG_DATA_HOME", (folder / "xdg").c_str()};
  std::string seen;
};

TEST_F(ShellDocumentsTest, EachGameHasItsOwnDocumentsFolder) {
  EXPECT_EQ(folder / "xdg/zu/alpha", documentsOf(folder / "alpha"));
  const std::string beta = documentsOf(folder / "beta");
  // With no game_id, the folder is named by gameIdOfBundle of the bundle path.
  EXPECT_EQ(folder / "xdg/zu/" + platform::gameIdOfBundle(folder / "beta"), beta);
  // A trailing slash gives the same folder, so the bundle path is normalised before it is named.
  EXPECT_EQ(beta, documentsOf(folder / "beta/"));
  struct stat info {};
  EXPECT_EQ(0, stat(beta.c_str(), &info));

  // The environment and the command line name a game, or a folder, as well.
  {
    // ZU_GAME_ID overrides the game_id from alpha's bundle settings.
    zutest::ScopedEnv id("ZU_GAME_ID", "gamma");
    EXPECT_EQ(folder / "xdg/zu/gamma", documentsOf(folder / "alpha"));
  }
  EXPECT_EQ(folder / "xdg/zu/delta", documentsOf(folder / "alpha", {"--game-id=delta"}));
  // A given documents folder is used as it is, with no game naming beneath xdg/zu.
  EXPECT_EQ(folder / "mine", documentsOf(folder / "alpha", {"--documents-dir=" + folder / "mine"}));

  // A game_id that could name any other folder is refused.
  zutest::writeFile(folder / "beta/zu.settings", "game_id=..\n");
  ::testing::internal::CaptureStderr();
  // ".." from the bundle file is checked like any game_id and makes the launch fail with 1.
  EXPECT_EQ(1, run({"--data-dir=" + folder / "beta", "--platform=headless"}));
  EXPECT_EQ(0u, ::testing::internal::GetCapturedStderr().find("ERROR: Setting game_id must be 1 to 64")) ;
}

// The files an earlier version kept in the folder every game shared stay there; a game's
// first start in its own folder says so, once.
TEST_F(ShellDocumentsTest, FilesInTheSharedFolderAreLeftAndNamedOnce) {
  ::testing::internal::CaptureStderr();
  documentsOf(folder / "alpha");
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());

  // A file directly in xdg/zu makes the shared folder non-empty.
  zutest::writeFile(folder / "xdg/zu/settings.lua", "old save");
  ::testing::internal::CaptureStderr();
  documentsOf(folder / "beta");
  const std::string note = ::testing::internal::GetCapturedStderr();
  // Only the prefix is fixed: beta's folder name starts with "beta-" and the rest depends on the
  // path.
  EXPECT_EQ(0u, note.find("Note: this game keeps its saves and settings in " + folder / "xdg/zu/beta-")) << note;
  EXPECT_NE(note.find("the files in " + folder / "xdg/zu are from an earlier version"), std::string::npos) << note;

  ::testing::internal::CaptureStderr();
  // The note comes only on the start that makes the game's folder. Beta's exists now, and alpha's
  // was made before the file appeared.
  documentsOf(folder / "beta");
  documentsOf(folder / "alpha");
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  // The shared file is left as it was.
  EXPECT_EQ("old save", zutest::readFile(folder / "xdg/zu/settings.lua"));
}

// A game that names itself nothing keeps its saves in a folder named after its bundle
// folder's path; the start that makes that folder says so, once.
TEST_F(ShellDocumentsTest, AFolderNamedAfterTheBundleFoldersPathIsNamedOnce) {
  ::testing::internal::CaptureStderr();
  const std::string beta = documentsOf(folder / "beta");
  const std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("Note: this game sets no game_id, so its saves and settings are kept in " + beta +
                ", a folder named after the path of the bundle folder " + folder / "beta" +
                "; moved or installed elsewhere, the game starts with empty saves (a game_id in the bundle "
                "folder's zu.settings names the folder instead).\n",
            note);

  // Not again for that folder, and never for a game that names itself or is given a
  // folder.
  ::testing::internal::CaptureStderr();
  documentsOf(folder / "beta");
  documentsOf(folder / "alpha");
  // A game_id given on the command line, or a given documents folder, needs no path-named folder
  // and so gives no note.
  documentsOf(folder / "beta", {"--game-id=beta"});
  documentsOf(folder / "beta", {"--documents-dir=" + folder / "given"});
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());

  // Moved, the game has another folder, and hears of it again.
  ASSERT_EQ(0, ::rename((folder / "beta").c_str(), (folder / "moved").c_str()));
  ::testing::internal::CaptureStderr();
  // After the rename the bundle path differs, so the derived folder and the note both change.
  const std::string moved = documentsOf(folder / "moved");
  EXPECT_NE(beta, moved);
  EXPECT_EQ(0u, ::testing::internal::GetCapturedStderr().find("Note: this game sets no game_id, so its saves and "
                                                              "settings are kept in " + moved + ", "));
}

// A settings file that sets what it may not set is named on every start, the setting
// with it and never its value; the value is not used.
TEST_F(ShellDocumentsTest, SettingsAFileMayNotSetAreNamedAndIgnored) {
  // game_id is allowed in the bundle file. documents_dir and data_dir are not, and debug_output=0
  // raises no note.
  zutest::writeFile(folder / "alpha/zu.settings",
                    "game_id=alpha\ndocuments_dir=/secret/elsewhere\ndata_dir=/secret/data\ndebug_output=0\n");
  std::string error;
  ASSERT_TRUE(platform::makeFolders(folder / "xdg/zu/alpha", error));
  // The player's file in the documents folder may not set game_id.
  zutest::writeFile(folder / "xdg/zu/alpha/zu.settings", "game_id=secret-name\ndebug_output=0\n");
  const std::string bundleFile = folder / "alpha/zu.settings";
  const std::string playerFile = folder / "xdg/zu/alpha/zu.settings";
  const std::string expected =
      "Note: " + playerFile +
      " sets game_id, which only the bundle folder's zu.settings, the environment or the command line may set; it "
      "is ignored.\n"
      "Note: " + bundleFile + " sets data_dir, which only the environment or the command line may set; it is "
      "ignored.\n"
      "Note: " + bundleFile + " sets documents_dir, which only the environment or the command line may set; it is "
      "ignored.\n";
  for (int start = 0; start < 2; ++start) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(folder / "xdg/zu/alpha", documentsOf(folder / "alpha"));
    // The same notes come on both starts, in this order: the player's file first, then the
    // bundle's data_dir, then its documents_dir.
    EXPECT_EQ(expected, ::testing::internal::GetCapturedStderr());
  }

  // A folder given by the environment or the command line changes nothing of it.
  ::testing::internal::CaptureStderr();
  // With --documents-dir the file under xdg/zu is not read, so only the bundle's two notes remain.
  EXPECT_EQ(folder / "mine", documentsOf(folder / "alpha", {"--documents-dir=" + folder / "mine"}));
  EXPECT_EQ("Note: " + bundleFile + " sets data_dir, which only the environment or the command line may set; it is "
            "ignored.\n"
            "Note: " + bundleFile + " sets documents_dir, which only the environment or the command line may set; "
            "it is ignored.\n",
            ::testing::internal::GetCapturedStderr());
}

TEST_F(ShellDocumentsTest, DebugOutputIsASetting) {
  // The hook prints debug output before the App exists. With the setting off, nothing reaches
  // stderr.
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    lang::Debug::printf("Loading %s...\n", "blocks");
    auto* app = new RecordingApp(os, log);
    app->nextFrame = RecordingApp::QUIT;
    return app;
  });
  ::testing::internal::CaptureStderr();
  documentsOf(folder / "alpha");
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  ::testing::internal::CaptureStderr();
  documentsOf(folder / "alpha", {"--debug-output=1"});
  // The run with --debug-output=1 turned the process-wide switch on. This turns it off so later
  // tests print no debug output.
  lang::Debug::setEnabled(false);
  EXPECT_EQ("Loading blocks...\n", ::testing::internal::GetCapturedStderr());
}

}  // namespace
}  // namespace shelltest
