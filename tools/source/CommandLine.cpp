// The frame that reports a data tool's errors.
#include <tools/CommandLine.h>
#include <tools/ToolError.h>

#include <lang/Format.h>
#include <lang/String.h>
#include <lang/Throwable.h>

#include <cstdio>

namespace tools {

// Each handler prints "<tool>: <message>" and falls through to status 1. An exception of any other
// type is not caught here.
int runTool(const char* tool, const std::function<int()>& body) {
  try {
    return body();
  } catch (const ToolError& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  } catch (const lang::Throwable& e) {
    // The engine message is formatted into a lang::String and printed with an explicit length from
    // length().
    const lang::String message = e.getMessage().format();
    std::fprintf(stderr, "%s: %.*s\n", tool, message.length(), message.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  }
  return 1;
}

}  // namespace tools
