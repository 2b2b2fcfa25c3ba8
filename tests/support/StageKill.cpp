/*
 * Runs a writer in a forked child that stops itself with SIGSTOP when the platform's file-stage
 * hook reports the chosen stage in the chosen round. The parent waits for that stop, kills the
 * child with SIGKILL and checks that it died of it. The stop target lives in file-level variables
 * that only the child sets, before it installs the hook. folderEntries and pendingFiles list what
 * a folder holds afterwards; pendingFiles picks out the names of pending replacements.
 */
#include "support/StageKill.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zutest {

const platform::FileStage ALL_FILE_STAGES[6] = {platform::FileStage::Opened,  platform::FileStage::Written,
                                                platform::FileStage::Synced,  platform::FileStage::Named,
                                                platform::FileStage::Renamed, platform::FileStage::Done};

const char* stageName(platform::FileStage stage) {
  switch (stage) {
    case platform::FileStage::Opened: return "opened";
    case platform::FileStage::Written: return "written";
    case platform::FileStage::Synced: return "synced";
    case platform::FileStage::Named: return "named";
    case platform::FileStage::Renamed: return "renamed";
    case platform::FileStage::Done: return "done";
  }
  return "?";
}

namespace {

// The child's own copy: where it stops.
platform::FileStage s_stopStage;
int s_stopRound = 0;
int s_round = 0;

// Resetting the round to 0 means later reports never match, since rounds count from 1.
void stopHere(platform::FileStage stage, const std::string&) {
  if (s_round == s_stopRound && stage == s_stopStage) {
    s_stopRound = 0;  // once
    ::raise(SIGSTOP);
  }
}

// Rounds the child may write past the one it should stop in before it gives up.
const int SPARE_ROUNDS = 3;

}  // namespace

bool killAtStage(platform::FileStage stage, int round, const std::function<void(int round)>& write) {
  // Without this, stdio output buffered before the fork would be flushed by both processes.
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (child == 0) {
    s_stopStage = stage;
    s_stopRound = round;
    platform::setFileStageHook(stopHere);
    // The loop runs SPARE_ROUNDS rounds past the target; for example, round 2 calls write(1)
    // through write(5).
    for (s_round = 1; s_round <= round + SPARE_ROUNDS; ++s_round) write(s_round);
    ::_exit(3);  // the stage never came
  }
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops, as well as when it ends.
  if (::waitpid(child, &status, WUNTRACED) != child) {
    ADD_FAILURE() << "waitpid failed";
    return false;
  }
  if (!WIFSTOPPED(status)) {
    ADD_FAILURE() << "the writer did not stop at " << stageName(stage) << " in round " << round << ": "
                  << (WIFEXITED(status) ? "it exited with " + std::to_string(WEXITSTATUS(status))
                                        : "it died of signal " + std::to_string(WTERMSIG(status)));
    return false;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  // SIGKILL ends even a stopped process, so the second wait must report that signal.
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    ADD_FAILURE() << "the stopped writer did not die of the kill: " << status;
    return false;
  }
  return true;
}

std::set<std::string> folderEntries(const std::string& folder) {
  std::set<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  ::closedir(d);
  return names;
}

std::set<std::string> pendingFiles(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".new-";
  std::set<std::string> found;
  for (const std::string& e : folderEntries(folder)) {
    // For the name "data" the prefix is ".data.new-", so only 16-character names qualify.
    if (e.size() != prefix.size() + 6 || e.compare(0, prefix.size(), prefix) != 0) continue;
    bool alnum = true;
    for (size_t i = prefix.size(); i < e.size(); ++i) alnum = alnum && std::isalnum(static_cast<unsigned char>(e[i]));
    if (alnum) found.insert(e);
  }
  return found;
}

}  // namespace zutest
