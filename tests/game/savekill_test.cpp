// A game killed while it saves: a child process saves the highscores in a loop,
// alternating two versions, and is killed at random moments. The file must always hold
// one version whole.
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gamecore;

namespace {

class SaveKillTest : public GameTest {};

TEST_F(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  start(minimalGame(R"(
function fill(tag)
  for k in _G.pairs(highscores) do highscores[k] = nil end
  for i = 1, 1500 do highscores["entry" .. i] = tag .. i end
end
)"));
  const std::string path = docsDir() + "/highscores.lua";
  const Bytes key = hexBytes(SAVE_KEY_HEX);
  std::string versions[2];
  for (int v = 0; v < 2; ++v) {
    runScript("fill('" + std::string(v ? "new" : "old") + "') saveLuaFile('highscores.lua', 'highscores', true)");
    ASSERT_TRUE(decrypted(key, readFile(path), &versions[v]));
  }
  ASSERT_NE(versions[0], versions[1]);

  std::mt19937 random(1234);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  const int trials = 60;
  int cut = 0;  // trials that were killed with a temporary file left behind
  for (int trial = 0; trial < trials; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (int i = 0; i < 100000; ++i) {
        runScript(i % 2 ? "fill('old')" : "fill('new')");
        if (i == 0 && write(ready[1], "x", 1) != 1) _exit(2);
        runScript("saveLuaFile('highscores.lua', 'highscores', true)");
      }
      _exit(0);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);  // the child is saving
    close(ready[0]);
    usleep(useconds_t(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";

    std::string plain;
    ASSERT_TRUE(decrypted(key, readFile(path), &plain)) << "trial " << trial;
    EXPECT_TRUE(plain == versions[0] || plain == versions[1]) << "trial " << trial;
    if (pendingWriteLeft(path)) ++cut;
  }
  // The game reads what the kills left, and saves over a temporary file left behind.
  stop();
  start(minimalGame());
  EXPECT_NE(eval("highscores.entry1500"), "nil");
  runScript("highscores = {done = true} saveLuaFile('highscores.lua', 'highscores', true)");
  std::string plain;
  ASSERT_TRUE(decrypted(key, readFile(path), &plain));
  EXPECT_EQ(plain, "done = true\n");
  RecordProperty("killedMidWrite", cut);
}

}  // namespace
