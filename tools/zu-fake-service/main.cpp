// zu-fake-service: the local fake of the social service with the sample game's pages,
// for trying the game's social client on one machine (README: "The social client on
// one machine").
#include <fakeservice/SampleService.h>

#include <fakeservice/FakeVeltraService.h>
#include <tools/CommandLine.h>
#include <tools/Files.h>
#include <tools/ToolError.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

const char* const USAGE =
    "Usage: zu-fake-service [--port=N] [--folder=PATH]\n"
    "\n"
    "Serves a local fake of the social service over HTTPS on 127.0.0.1 (port N, or a\n"
    "free one), with the sample game's pages: sign-in, profile, leaderboards,\n"
    "achievements and challenges, which follow the scores and achievements the game\n"
    "posts. Its certificate authority is made at start and written to PATH (a new\n"
    "temporary folder by default) as fake-service-ca.pem. It prints the settings that\n"
    "point the game at it, then one line per request, until it is stopped (Ctrl-C).\n";

// Returns 0 after --help or after a stop signal; a stray argument or a failure to start throws
// ToolError.
int serve(int argc, const char* const* argv) {
  const tools::CommandLine line(argc, argv, {"port", "folder"}, {"help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (!line.positional().empty()) throw tools::ToolError("no arguments are taken but the options (see --help)");
  // The allowed range is 0 to 65535, where 0, the default, asks the fake for a free port.
  const int port = int(line.number("port", 0, 0, 65535));
  std::string folder = line.value("folder");
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path. mkdtemp replaces the XXXXXX in place, so
    // pattern becomes the new folder's path.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zu-fake-service-XXXXXX";
    if (!::mkdtemp(&pattern[0])) throw tools::ToolError(pattern + ": cannot make the folder");
    folder = pattern;
  } else {
    tools::makeFolders(folder);
  }

  // The signals that end it are waited for, not handled.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // The mask is blocked before the fake starts its threads, which inherit it. SIGINT and SIGTERM
  // then stay pending until sigwait takes them, instead of ending the process at once.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Keeps the banner printed here from interleaving with the request lines that the log callback
  // prints on the fake's threads.
  std::mutex out;
  std::unique_ptr<fakeservice::FakeVeltraService> fake;
  try {
    fake.reset(new fakeservice::FakeVeltraService(folder, port));
  } catch (const std::exception& e) {
    throw tools::ToolError(e.what());
  }
  // service is declared after fake, so it is destroyed first and removes its observer while the
  // fake still exists.
  fakeservice::SampleService service(*fake, [&out](const std::string& request) {
    std::lock_guard<std::mutex> lock(out);
    std::printf("%s\n", request.c_str());
    std::fflush(stdout);
  });
  {
    std::lock_guard<std::mutex> lock(out);
    std::printf(
        "The fake social service answers at %s\n"
        "Point the game at it with these settings (beside the game's own):\n"
        "  ZU_SERVICE_HOST=%s\n"
        "  ZU_CA_BUNDLE=%s\n"
        "Stop it with Ctrl-C.\n",
        fake->baseURL().c_str(), fake->host().c_str(), fake->caFile().c_str());
    std::fflush(stdout);
  }
  int signal = 0;
  // Returning lets the destructors run in order: the service first, then the fake.
  sigwait(&stop, &signal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::runTool("zu-fake-service", [&] { return serve(argc, argv); });
}
