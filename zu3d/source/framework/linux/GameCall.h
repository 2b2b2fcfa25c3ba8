#ifndef FRAMEWORK_LINUX_GAMECALL_H
#define FRAMEWORK_LINUX_GAMECALL_H

// Where the shell calls into the game for a frame or a platform event, it is the
// outermost native caller: whatever the game (or a script it runs) throws ends there.
// It is reported with the frame's texts on standard error (the engine's debug output is
// silent) and the shell goes on; the caller decides what else to do about it.

#include <lang/Debug.h>
#include <lang/Exception.h>

#include <cstdio>
#include <string>

namespace framework {

/// Runs call; returns false when it threw, after the report. failure, when given, then
/// receives what was reported: the exception's message, or "unknown exception".
template <class Call>
bool callGame(Call&& call, std::string* failure = nullptr) {
  try {
    call();
    return true;
  } catch (const lang::Exception& e) {
    const lang::String formatted = e.getMessage().format();
    const std::string text(formatted.data(), static_cast<std::size_t>(formatted.length()));
    lang::Debug::printf("Exception from game: %s\n", text.c_str());
    std::fprintf(stderr, "Exception from game: %s\n", text.c_str());
    if (failure) *failure = text;
  } catch (...) {
    lang::Debug::printf("Unknown exception from game!\n");
    std::fputs("Unknown exception from game!\n", stderr);
    if (failure) *failure = "unknown exception";
  }
  std::fflush(stderr);
  return false;
}

}  // namespace framework

#endif
