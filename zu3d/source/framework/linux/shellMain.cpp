// The process entry's work: reads the program's options and the settings that say where
// the game's data and the player's documents are, creates the application with its back
// end and runs it with the application delegate; or runs it for a number of frames and
// keeps a screenshot.

#include <framework/AppController.h>
#include <framework/MyEAGLView.h>
#include <framework/Screenshot.h>
#include <io/CommandLine.h>
#include <io/KnownSettings.h>
#include <io/Settings.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <platform/application.h>
#include <platform/desktop.h>
#include <platform/files.h>
#include <platform/folders.h>
#include <platform/headless.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The exit codes besides the game's own: a failure, and a command line that is wrong.
const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;

std::string setting(const char* name, const std::string& fallback) {
  lang::String value = io::Settings::instance().getString(name, fallback.c_str());
  return std::string(value.data(), static_cast<std::size_t>(value.length()));
}

std::string printable(const std::string& text) { return lang::Debug::printable(text.data(), text.size()); }

void reportError(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", printable(message).c_str());
  std::fflush(stderr);
}

std::string messageOf(const lang::Throwable& e) {
  const lang::String message = e.getMessage().format();
  return std::string(message.data(), static_cast<std::size_t>(message.length()));
}

// ---- Options --------------------------------------------------------------------------

// A command line that is wrong: its message names the option at fault.
struct UsageError {
  std::string message;
};

std::string programName(const char* argv0) {
  const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
  return slash ? slash + 1 : (argv0 && *argv0 ? argv0 : "zu-game");
}

// "; did you mean --data-dir?" when exactly one setting's name holds what was given.
std::string suggestion(const std::string& name) {
  if (name.size() < 3) return "";
  const io::KnownSettings::Entry* only = nullptr;
  for (const io::KnownSettings::Entry& entry : io::KnownSettings::all()) {
    if (std::strstr(entry.name, name.c_str()) == nullptr) continue;
    if (only) return "";
    only = &entry;
  }
  if (!only) return "";
  std::string option = only->name;
  for (char& c : option)
    if (c == '_') c = '-';
  return "; did you mean --" + option + "?";
}

// Sets the options "--name=value" as overrides, each checked against the known settings
// before any is set. True when the command line asks for the help instead, wherever it
// does. A value is never part of a message: it may be a key.
bool takeOptions(int argc, char** argv) {
  // An option is a setting's name with its underscores as dashes, or as it is.
  std::vector<std::string> names;
  for (const io::KnownSettings::Entry& entry : io::KnownSettings::all()) {
    std::string option = entry.name;
    for (char& c : option)
      if (c == '_') c = '-';
    names.push_back(option);
    if (option != entry.name) names.push_back(entry.name);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    if (std::strcmp(argv[i], "--") == 0) throw UsageError{"unknown option --"};  // no end of options here
  }
  std::unique_ptr<io::CommandLine> line;
  try {
    line.reset(new io::CommandLine(argc, argv, names, {}, io::CommandLine::JOINED_ONLY));
  } catch (const io::CommandLineError& e) {
    if (e.kind == io::CommandLineError::NEEDS_VALUE)
      throw UsageError{"the option " + e.option + " needs a value: " + e.option + "=VALUE"};
    std::string name = e.option.substr(2);
    for (char& c : name)
      if (c == '-') c = '_';
    throw UsageError{"unknown option " + e.option + suggestion(name)};
  }
  if (!line->positional().empty())
    throw UsageError{"unexpected argument \"" + line->positional().front() + "\": the options are --name=value"};
  std::vector<std::pair<std::string, std::string>> options;
  for (const auto& option : line->options()) {
    std::string name = option.first;
    for (char& c : name)
      if (c == '-') c = '_';
    try {
      io::KnownSettings::check(*io::KnownSettings::find(name.c_str()), lang::String(option.second.c_str()));
    } catch (const lang::Exception& e) {
      throw UsageError{messageOf(e) + " (the option --" + option.first + ")"};
    }
    options.emplace_back(name, option.second);
  }
  for (const auto& option : options) io::Settings::instance().setOverride(option.first.c_str(), option.second.c_str());
  return false;
}

// `code` is shown without its quotes.
std::string plain(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '`') out += *p;
  return out;
}

// The words of text in lines of at most width characters after indent blanks.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

void printUsage(const std::string& program) {
  std::string text = "Usage: " + program + " [--name=value ...]\n\n";
  text += wrapped(
      "Runs a game: the data folder data_iphone/ of a bundle folder (the setting data_dir), with the player's saves "
      "in a documents folder (documents_dir).",
      0, 80);
  text +=
      "\nOptions:\n"
      "  -h, --help      print this text and exit\n"
      "  --name=value    give the setting name this value; a '-' in the name counts as\n"
      "                  '_' (--data-dir=FOLDER sets data_dir)\n\n";
  text += wrapped(
      "Each setting is read from the first of these that has it: the option; the environment variable ZU_ and the "
      "name in upper case (ZU_DATA_DIR); the file zu.settings in the documents folder; the file zu.settings in the "
      "bundle folder (the game's defaults). A file that sets what it may not (data_dir or documents_dir; game_id in "
      "the documents folder) is named on standard error, and its value is not used. Give keys and secrets through "
      "the files or the environment: other users of the machine can read a command line.",
      0, 80);
  text += "\nSettings:\n";
  for (const io::KnownSettings::Entry& entry : io::KnownSettings::all()) {
    text += "  " + std::string(entry.name) + "\n";
    text += wrapped("default: " + plain(entry.defaultText), 6, 80);
    text += wrapped(plain(entry.meaning), 6, 80);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// ---- Folders --------------------------------------------------------------------------

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The game's default documents folder, named by the setting game_id (which the bundle
// folder's settings file gives), else after the bundle folder itself; derived tells
// which.
std::string defaultDocuments(const std::string& bundle, bool& derived) {
  io::KnownSettings::check(io::Settings::instance(), "game_id");
  const std::string gameId = setting("game_id", "");
  derived = gameId.empty();
  return platform::defaultDocumentsFolder(derived ? platform::gameIdOfBundle(bundle) : gameId);
}

// A folder named after the bundle folder's path is another folder once the game moves,
// and the player's saves stay behind in the old one. Said on the start that makes the
// folder, so once per folder.
void noteDerivedName(const std::string& documents, const std::string& bundle) {
  std::fprintf(stderr,
               "Note: this game sets no game_id, so its saves and settings are kept in %s, a folder named after the "
               "path of the bundle folder %s; moved or installed elsewhere, the game starts with empty saves (a "
               "game_id in the bundle folder's zu.settings names the folder instead).\n",
               printable(documents).c_str(), printable(bundle).c_str());
  std::fflush(stderr);
}

// A settings file that gives a setting it may not (a folder, which is read before the
// files in it; the game's name in the player's file) is named rather than passed over
// in silence; its value never is.
void noteIgnoredSettings(const io::Settings& settings) {
  for (const io::KnownSettings::Ignored& ignored : io::KnownSettings::ignoredInFiles(settings)) {
    const char* sources = ignored.entry->files == io::KnownSettings::DATA_FILE_ONLY
                              ? "the bundle folder's zu.settings, the environment or the command line"
                              : "the environment or the command line";
    const std::string file(ignored.file.data(), static_cast<std::size_t>(ignored.file.length()));
    std::fprintf(stderr, "Note: %s sets %s, which only %s may set; it is ignored.\n", printable(file).c_str(),
                 ignored.entry->name, sources);
  }
  std::fflush(stderr);
}

// Saves that an earlier version kept in the folder every game shared stay where they
// are: nothing says which game they belong to. A game's first start in its own folder
// says where they are, so that the player can move them.
void noteSharedSaves(const std::string& documents) {
  const std::string root = platform::documentsRoot();
  DIR* folder = root.empty() ? nullptr : ::opendir(root.c_str());
  if (!folder) return;
  bool saves = false;
  while (const dirent* entry = ::readdir(folder)) {
    struct stat info {};
    if (::stat((root + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) saves = true;
  }
  ::closedir(folder);
  if (!saves) return;
  std::fprintf(stderr,
               "Note: this game keeps its saves and settings in %s; the files in %s are from an earlier version, "
               "which kept every game's there, and are left as they are.\n",
               printable(documents).c_str(), printable(root).c_str());
  std::fflush(stderr);
}

// The headless clock's step between two frames of a counted run: a 60 Hz display.
const std::int64_t HEADLESS_FRAME_MICROS = 16667;
// How long a counted headless run waits for the frame loop's next frame.
const int HEADLESS_FRAME_WAIT_MS = 5000;

// Runs the application until frames frames have been shown (0: until it ends), then
// writes the screenshot (when a path is given) and ends it. Headless, the clock moves
// one 60 Hz frame before each frame. A frame loop that stops without a quit request (a
// frame's exception) ends the run with 1. In a window, whose frames also stop while it
// is in the background, only a frame's exception does, and only when frames are
// counted: otherwise the window stays, its title saying why the game stopped, until the
// player closes it.
int runCounted(platform::Application& application, AppController& controller, int frames,
               const std::string& screenshot) {
  application.launch(controller);
  auto* headless = dynamic_cast<platform::HeadlessApplication*>(&application);
  MyEAGLView* view = controller.contentView();
  const unsigned long first = view ? view->view().presentCount() : 0;
  bool failed = false;
  while (!application.terminationRequested()) {
    if (frames > 0 && view && view->view().presentCount() - first >= static_cast<unsigned long>(frames)) break;
    if (headless) {
      // Frames come from the frame loop, or, while a full-screen interface holds the
      // game's, from the overlay's.
      if (!controller.isUpdating() && !controller.isRunningOverlay()) {
        failed = true;
        break;
      }
      headless->advanceTimeMicros(HEADLESS_FRAME_MICROS);
      if (!headless->pumpFrame(HEADLESS_FRAME_WAIT_MS)) {
        failed = true;
        break;
      }
    } else {
      if (frames > 0 && controller.isStoppedOnError()) {
        failed = true;
        break;
      }
      application.runOnce(-1);
    }
  }
  if (!screenshot.empty() && view) {
    framework::writeScreenshot(framework::takeScreenshot(*view, application.statusBarOrientation()), screenshot);
  }
  const int code = application.finish();
  return failed ? EXIT_FAILED : code;
}

int run(int argc, char** argv) {
  if (takeOptions(argc, argv)) {
    printUsage(programName(argc > 0 ? argv[0] : nullptr));
    return 0;
  }
  // OpenAL Soft's own log (a device it cannot open, ...) stays off the terminal unless
  // the environment asks for it: the sound output says itself when it runs silent. Set
  // here, before any thread runs, and before the library's first call reads it.
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  io::Settings& settings = io::Settings::instance();

  // The two folders come from the command line and the environment only: the settings
  // files live in them. The bundle folder's file is read first, since it may name the
  // game, and so its documents folder.
  const std::string data = setting("data_dir", platform::executableFolder());
  if (!isFolder(data))
    throw lang::Exception(lang::Format("Bundle folder {0} not found (the setting data_dir)", data.c_str()));
  const bool documentsGiven = settings.has("documents_dir");
  std::string documents = setting("documents_dir", "");
  settings.loadFiles(data.c_str(), "");
  bool derivedName = false;
  if (!documentsGiven) documents = defaultDocuments(data, derivedName);
  if (documents.empty()) throw lang::Exception(lang::Format("No documents folder: set documents_dir"));
  const bool first = !isFolder(documents);
  std::string error;
  if (!platform::makeFolders(documents, error)) throw lang::Exception(lang::Format("{0}", error.c_str()));
  if (first && !documentsGiven) noteSharedSaves(documents);
  if (first && derivedName) noteDerivedName(documents, data);
  settings.loadFiles(data.c_str(), documents.c_str());
  noteIgnoredSettings(settings);
  platform::setBundlePath(data);
  platform::setDocumentsPath(documents);

  for (const char* name : {"frames", "window_scale", "debug_output"}) io::KnownSettings::check(settings, name);
  lang::Debug::setEnabled(settings.getBoolean("debug_output", false));
  const int frames = settings.getInt("frames", 0);
  const std::string screenshot = setting("screenshot", "");
  platform::desktop::setWindowScale(settings.getInt("window_scale", 0));

  // The delegate outlives the application, whose end (also by an exception) tears the
  // delegate's work down.
  AppController controller;
  const std::string backend = setting("platform", "");
  if (backend.empty() && !platform::desktop::displayAvailable()) {
    std::fprintf(stderr, "Note: no display here (DISPLAY and WAYLAND_DISPLAY are unset): running the game headless.\n");
    std::fflush(stderr);
  }
  std::unique_ptr<platform::Application> application;
  try {
    application = platform::createApplication(backend.empty() ? nullptr : backend.c_str());
  } catch (const platform::ApplicationError& e) {
    if (backend != "sdl") throw;
    throw lang::Exception(lang::Format("{0}; --platform=headless runs the game without a window", e.what()));
  }
  if (frames > 0 || !screenshot.empty()) return runCounted(*application, controller, frames, screenshot);
  return application->run(controller);
}

}  // namespace

int shellMain(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& e) {
    reportError(e.message + "; see " + programName(argc > 0 ? argv[0] : nullptr) + " --help");
    return EXIT_USAGE;
  } catch (const lang::Exception& e) {
    reportError(messageOf(e));
  } catch (const std::exception& e) {
    reportError(e.what());
  }
  return EXIT_FAILED;
}
