// The URL opener's desktop back end: the URL goes to xdg-open, which finds the desktop's
// program for it.
//
// xdg-open is started with posix_spawnp and an argument vector, so the URL is one
// argument and never passes through a shell; posix_spawn is also safe in a program
// with other threads running, where fork followed by anything but exec is not. Its
// standard input is /dev/null. xdg-open may wait for the browser it starts, so it is
// not waited for here: a detached thread reaps it whenever it ends.

#include "urlopener/urlopener_backend.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <cerrno>
#include <fcntl.h>

#include <thread>

extern char** environ;

namespace platform {
namespace sdl {

namespace {

bool open(const std::string& url) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  char program[] = "xdg-open";
  std::string argument = url;
  char* argv[] = {program, &argument[0], nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;

  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

const URLOpenerBackend urlOpenerBackend = {"sdl", &open};

}  // namespace sdl
}  // namespace platform
