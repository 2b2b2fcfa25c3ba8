// Running a program of the build, or a build tool, the way a user runs it from a shell.
#ifndef TESTS_SUPPORT_COMMANDS_H
#define TESTS_SUPPORT_COMMANDS_H

#include <string>

namespace zutest {

/// Runs command with /bin/sh, its standard error joined to its standard output, which is
/// appended to *output. Returns its exit code, or -1 when it did not exit normally.
int runCommand(const std::string& command, std::string* output);

/// word as one word of a shell command line (in single quotes).
std::string shellWord(const std::string& word);

}  // namespace zutest

#endif
