/*
 * Shell helpers: running a command while collecting its output, and quoting a word for a command
 * line.
 */
#include "support/Commands.h"

#include <cstdio>

#include <sys/wait.h>

namespace zutest {

int runCommand(const std::string& command, std::string* output) {
  // stderr is merged into stdout, and output is appended, not replaced. A failed start or a
  // signal-killed command gives -1.
  FILE* pipe = popen(("( " + command + " ) 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Embedded quotes close, escape and reopen: it's becomes 'it'\''s'.
std::string shellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace zutest
