// Running the data tools as programs (kept out of the header: <fcntl.h> defines names
// that clash with the renderer's).
#include "ToolsTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace toolstest {

ProgramRun runTool(const std::string& tool, const std::vector<std::string>& args,
                  const std::vector<std::string>& env) {
  TempFolder files;
  const std::string out = files / "out", err = files / "err";
  const std::string program = std::string(ZU_TOOLS_BIN_DIR) + "/" + tool;

  std::vector<std::string> envText;
  // Prefix lengths 15 and 12 are those of "ZU_CONTENT_KEY=" and "ZU_SAVE_KEY="; the caller's env
  // entries are appended afterwards, so a test can still give either key.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.compare(0, 15, "ZU_CONTENT_KEY=") != 0 && entry.compare(0, 12, "ZU_SAVE_KEY=") != 0)
      envText.push_back(entry);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp, argv;
  // argv and envp point into envText and argText, which must not grow after this, as that could
  // move their characters.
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
    // In the child, standard output and error go to files in the temporary folder; 126 means they
    // could not be redirected, 127 that execve returned.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  // On a failed fork or wait the run keeps status -1 and empty output.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run " << program;
    return run;
  }
  // A child ended by a signal reports -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = zutest::readFile(out);
  run.err = zutest::readFile(err);
  return run;
}

}  // namespace toolstest
