// Running the data tools as programs, reading files through the engine's streams, and
// the failures of the tools' functions, for the tools' tests.
#ifndef TESTS_TOOLS_TOOLSTESTSUPPORT_H
#define TESTS_TOOLS_TOOLSTESTSUPPORT_H

#include "support/Messages.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <tools/ToolError.h>

#include <io/FileInputStream.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace toolstest {

using zutest::TempFolder;

inline lang::String str(const std::string& s) { return lang::String(s.c_str()); }

/// A key setting's value: 64 hexadecimal digits.
inline const char* testKeyHex() { return "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0"; }

/// The message of the ToolError f throws; a test failure (and "") when it throws
/// nothing or something else.
inline std::string toolError(const std::function<void()>& f) {
  try {
    f();
  } catch (const tools::ToolError& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another exception: " << e.what();
    return "";
  } catch (const lang::Throwable& e) {
    ADD_FAILURE() << "an engine exception: " << zutest::message(e);
    return "";
  }
  ADD_FAILURE() << "nothing was thrown";
  return "";
}

/// Every byte an io::FileInputStream gives for name (from the installed file bundle
/// when it lists the name).
inline std::string readStream(const std::string& name) {
  io::FileInputStream in(str(name));
  std::string bytes;
  char buffer[4096];
  for (int n; (n = in.read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  return bytes;
}

/// What a program run gave.
struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;  // its standard output
  std::string err;  // its standard error
};

/// Runs one of the tools (built beside zu-crypt) with the arguments and the test's
/// environment, without the key settings ZU_CONTENT_KEY and ZU_SAVE_KEY unless env
/// ("NAME=value" entries) gives them.
inline ProgramRun runTool(const std::string& tool, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
  TempFolder files;
  const std::string out = files / "out", err = files / "err";
  const std::string program = std::string(ZU_TOOLS_BIN_DIR) + "/" + tool;

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.compare(0, 15, "ZU_CONTENT_KEY=") != 0 && entry.compare(0, 12, "ZU_SAVE_KEY=") != 0)
      envText.push_back(entry);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp, argv;
  for (std::string& e : envText) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  for (std::string& a : argText) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run " << program;
    return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = zutest::readFile(out);
  run.err = zutest::readFile(err);
  return run;
}

}  // namespace toolstest

#endif
