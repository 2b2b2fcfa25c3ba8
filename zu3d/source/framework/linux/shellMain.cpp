// The process entry's work: reads the settings that say where the game's data and the
// player's documents are, creates the application with its back end and runs it with
// the application delegate; or runs it for a number of frames and keeps a screenshot.

#include <framework/AppController.h>
#include <framework/MyEAGLView.h>
#include <framework/Screenshot.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <platform/application.h>
#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/headless.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

std::string setting(const char* name, const std::string& fallback) {
  lang::String value = io::Settings::instance().getString(name, fallback.c_str());
  return std::string(value.data(), static_cast<std::size_t>(value.length()));
}

void reportError(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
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
  return failed ? 1 : code;
}

int run(int argc, char** argv) {
  io::Settings& settings = io::Settings::instance();
  settings.takeOverrides(argc, argv);

  // The two folders come from the command line and the environment only: the settings
  // files live in them.
  const std::string data = setting("data_dir", platform::executableFolder());
  const std::string documents = setting("documents_dir", platform::defaultDocumentsFolder());
  if (documents.empty()) throw lang::Exception(lang::Format("No documents folder: set documents_dir"));
  std::string error;
  if (!platform::makeFolders(documents, error)) throw lang::Exception(lang::Format("{0}", error.c_str()));
  settings.loadFiles(data.c_str(), documents.c_str());
  platform::setBundlePath(data);
  platform::setDocumentsPath(documents);

  const int frames = settings.getInt("frames", 0);
  if (frames < 0) throw lang::Exception(lang::Format("Setting frames must be 0 or more"));
  const std::string screenshot = setting("screenshot", "");
  const int scale = settings.getInt("window_scale", 0);
  if (scale < 0 || scale > 16) throw lang::Exception(lang::Format("Setting window_scale must be 0 to 16"));
  platform::desktop::setWindowScale(scale);

  // The delegate outlives the application, whose end (also by an exception) tears the
  // delegate's work down.
  AppController controller;
  const std::string backend = setting("platform", "");
  std::unique_ptr<platform::Application> application =
      platform::createApplication(backend.empty() ? nullptr : backend.c_str());
  if (frames > 0 || !screenshot.empty()) return runCounted(*application, controller, frames, screenshot);
  return application->run(controller);
}

}  // namespace

int shellMain(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const lang::Exception& e) {
    const lang::String message = e.getMessage().format();
    reportError(std::string(message.data(), static_cast<std::size_t>(message.length())));
  } catch (const std::exception& e) {
    reportError(e.what());
  }
  return 1;
}
