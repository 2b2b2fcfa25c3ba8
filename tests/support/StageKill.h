// Writers killed at a stage of the tests' choosing. A child process writes in rounds;
// in the round asked for, it stops itself (SIGSTOP) as soon as a file replacement
// reports the stage asked for (platform/files.h), and the parent kills it there with
// SIGKILL. So every kill lands exactly where the test says, whatever the machine's
// speed or load, and the test can tell what the file must hold afterwards.
#ifndef TESTS_SUPPORT_STAGEKILL_H
#define TESTS_SUPPORT_STAGEKILL_H

#include <platform/files.h>

#include <functional>
#include <set>
#include <string>

namespace zutest {

/// Every stage of a replacement, in order.
extern const platform::FileStage ALL_FILE_STAGES[6];
/// The stage's name, for messages.
const char* stageName(platform::FileStage stage);

/// Forks a child that calls write(1), write(2), ... and kills it in round `round` at
/// the first report of stage. True when it was killed there; false (with the reason
/// added as a test failure) when the child ended or failed otherwise, or never reached
/// the stage within a few rounds past `round`. The child must not touch the parent's
/// test state: it only writes.
bool killAtStage(platform::FileStage stage, int round, const std::function<void(int round)>& write);

/// The names in a folder, "." and ".." left out.
std::set<std::string> folderEntries(const std::string& folder);

/// The names in folder that are pending files of the target name (".<name>.new-" and
/// six letters or digits).
std::set<std::string> pendingFiles(const std::string& folder, const std::string& name);

}  // namespace zutest

#endif
