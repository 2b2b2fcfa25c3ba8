// A game killed while it saves: a child process saves the highscores, alternating two
// versions, and is killed at every stage of a save. The file must always hold the
// version that the stage says, whole.
#include "GameTestSupport.h"

#include "support/StageKill.h"

#include <gtest/gtest.h>

#include <string>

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

  // The child saves the old version in round 1 and the new one in round 2, and is
  // killed in round 2 at each stage of the save in turn: before the rename the file
  // holds round 1's save, from the rename on round 2's.
  for (platform::FileStage stage : zutest::ALL_FILE_STAGES) {
    SCOPED_TRACE(zutest::stageName(stage));
    ASSERT_TRUE(zutest::killAtStage(stage, 2, [&](int round) {
      runScript(round % 2 ? "fill('old')" : "fill('new')");
      runScript("saveLuaFile('highscores.lua', 'highscores', true)");
    }));
    const bool renamed = stage == platform::FileStage::Renamed || stage == platform::FileStage::Done;
    std::string plain;
    ASSERT_TRUE(decrypted(key, readFile(path), &plain));
    EXPECT_TRUE(plain == versions[renamed ? 1 : 0]);
    EXPECT_LE(zutest::pendingFiles(docsDir(), "highscores.lua").size(), 1u);
  }
  // One more kill leaves a pending file behind for the next start to save over.
  ASSERT_TRUE(zutest::killAtStage(platform::FileStage::Named, 1, [&](int) {
    runScript("saveLuaFile('highscores.lua', 'highscores', true)");
  }));
  EXPECT_TRUE(pendingWriteLeft(path));

  // The game reads what the kills left, and saves over a temporary file left behind.
  stop();
  start(minimalGame());
  EXPECT_NE(eval("highscores.entry1500"), "nil");
  runScript("highscores = {done = true} saveLuaFile('highscores.lua', 'highscores', true)");
  std::string plain;
  ASSERT_TRUE(decrypted(key, readFile(path), &plain));
  EXPECT_EQ(plain, "done = true\n");
  EXPECT_FALSE(pendingWriteLeft(path));
}

}  // namespace
