// The process entry's work: reads the settings that say where the game's data and the
// player's documents are, creates the application with its back end and runs it with
// the application delegate.

#include <framework/AppController.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <platform/application.h>
#include <platform/folders.h>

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

  // The delegate outlives the application, whose end (also by an exception) tears the
  // delegate's work down.
  AppController controller;
  const std::string backend = setting("platform", "");
  std::unique_ptr<platform::Application> application =
      platform::createApplication(backend.empty() ? nullptr : backend.c_str());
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
