// GameLua's files: data tables, levels (loaded, refused, saved), saved tables (the
// three readings, each on a fresh table; hostile texts), the names scripts may give,
// the keys as settings, and the settings saved at the end.
#include "GameTestSupport.h"

#include <io/ByteArrayInputStream.h>
#include <io/FileInputStream.h>
#include <io/Settings.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <platform/log.h>

#include <lauxlib.h>
#include <lua.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace gamecore;

namespace {

// Forty characters, written as the documents folder's device_id file before the saved-table cases
// start, so that the game can derive the device key from it.
const char* const DEVICE_ID = "0123456789abcdef0123456789abcdef01234567";
// The key of a device with that identifier: the content key's bytes XOR the
// identifier's first 32, worked out once apart from the code.
const char* const DEVICE_KEY_HEX = "4a2dac3870e7c59164b776d06a2bb6809183f1e7d1c3312f11032a3e0e1aeaf6";

// Adds readers that turn a saved file into one sorted "key=value" line, so tests compare a table's
// contents without depending on the file's exact text or on the order pairs() visits keys in.
class FilesTest : public GameTest {
 protected:
  // The fields of a saved-table file as "key=value" pairs in key order, or "<none>".
  std::string savedFields(const std::string& path, const Bytes* key) {
    // Read raw; with a key the bytes are decrypted in place, and a failed decryption gives the
    // marker instead of fields. A null key means the file is taken as plain text.
    std::string bytes = readFile(path);
    if (key && !decrypted(*key, bytes, &bytes)) return "<not decryptable>";
    return fieldsOf(bytes);
  }
  // The fields that a table text sets, through a separate interpreter.
  std::string fieldsOf(const std::string& text) {
    // A fresh interpreter, apart from the game's, so reading the text cannot touch the game's
    // globals or be limited by its rules.
    lua::LuaState state;
    lua::LuaTable table(&state);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    table.read(&in);
    // The parsed table is handed to the script as the global t, and the script leaves its answer
    // in the global result.
    state.globals().setTable("t", table);
    io::ByteArrayInputStream code(kFieldsScript, int(std::strlen(kFieldsScript)));
    state.compile(&code, code.available(), "fields", nullptr);
    return zutest::text(state.globals().getString("result"));
  }
  // Keys are sorted as strings, so a numeric key 7 prints as "7" and is looked up again through
  // tonumber; nested tables print as "{}". For example {a = 1, b = {c = 'd'}} gives "a=1 b={}".
  static constexpr const char* kFieldsScript = R"(
local keys = {}
for k in pairs(t) do keys[#keys + 1] = tostring(k) end
table.sort(keys)
local parts = {}
for _, k in ipairs(keys) do
  local v = t[k] if v == nil then v = t[tonumber(k)] end
  parts[#parts + 1] = k .. "=" .. (type(v) == "table" and "{}" or tostring(v))
end
result = table.concat(parts, " ")
)";
};

// ---- Data tables ---------------------------------------------------------------------

TEST_F(FilesTest, ADataTableWithANameReplacesTheTableAndWithoutOneFillsTheGameTable) {
  start(minimalGame());
  game().loadLuaFile("scripts/blocks.lua", "blockTable");
  EXPECT_EQ(eval("blockTable.wood.strength"), "5");
  // Data files are read under the content key, so the replacement must be encrypted with it to be
  // loaded at all.
  writeFile(dataDir() + "/scripts/blocks.lua", encrypted(hexBytes(CONTENT_KEY_HEX), "rock = {strength = 9}"));
  game().loadLuaFile("scripts/blocks.lua", "blockTable");
  EXPECT_EQ(eval("blockTable.wood"), "nil");  // replaced, not merged
  EXPECT_EQ(eval("blockTable.rock.strength"), "9");
  // An empty table name runs the file's assignments into the game's globals, which is why rock
  // appears at the top level.
  game().loadLuaFile("scripts/blocks.lua", "");
  EXPECT_EQ(eval("rock.strength"), "9");
}

// ---- Levels --------------------------------------------------------------------------

TEST_F(FilesTest, ALevelLoadsIntoLoadedObjectsAndABadOneLeavesNone) {
  // Each case writes one level file, loads a good level first, then loads the case's name; a
  // refused load must clear what the good one left, not keep it.
  const Bytes key = hexBytes(CONTENT_KEY_HEX);
  const struct {
    const char* name;     // level name as the script gives it
    const char* file;     // its file under the data folder, "" for none
    std::string content;  // written as it stands (already encrypted when it should be)
    bool loads;
  } cases[] = {
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 'Level1.lua' stars = 3"), true},
      {"levels/deep/Level1", "levels/deep/Level1.lua", encrypted(key, "filename = 'Level1.lua' stars = 3"), true},
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 'level1.lua' stars = 3"), false},
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 'levels/Level1.lua'"), false},
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "stars = 3"), false},
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 7"), false},
      {"levels/Level1", "levels/Level1.lua", "filename = 'Level1.lua'", false},  // plain text
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 'Level1.lua' stars = "), false},
      {"levels/Level1", "levels/Level1.lua", encrypted(key, "filename = 'Level1.lua' stars = nil + 1"), false},
      {"levels/Missing", "", "", false},
  };
  for (const auto& c : cases) {
    DataSet data = minimalGame();
    // The minimal game's own Level1 is dropped so that only the case's file, if any, answers to
    // that name.
    data.files.erase("levels/Level1.lua");
    // The data folder is wiped between cases so that a file written by an earlier case cannot be
    // loaded by a later one.
    std::filesystem::remove_all(dataDir());
    start(data);
    if (*c.file) writeFile(dataDir() + "/" + c.file, c.content);
    writeFile(dataDir() + "/levels/Good.lua", encrypted(key, "filename = 'Good.lua' good = true"));
    runScript("loadLevel('levels/Good')");
    // Guards the premise: without a loadedObjects already set, a later "nil" could not show that a
    // bad load cleared it.
    ASSERT_EQ(eval("loadedObjects.good"), "true");
    // The call returns to the script in every case.
    runScript("after = false loadLevel('" + std::string(c.name) + "') after = true");
    EXPECT_EQ(eval("after"), "true") << c.name << " " << c.content;
    EXPECT_EQ(eval("loadedObjects and loadedObjects.stars"), c.loads ? "3" : "nil") << c.name << " " << c.content;
    stop();
  }
}

// Changing blocks.lua between two loads of the same level shows that the table is read from disk
// on every load, not cached.
TEST_F(FilesTest, EachLevelLoadReadsTheBlocksAndParticlesAgain) {
  start(minimalGame());
  runScript("loadLevel('levels/Level1')");
  EXPECT_EQ(eval("blockTable.wood.strength"), "5");
  EXPECT_EQ(eval("_G.type(particleTable.particles)"), "table");
  writeFile(dataDir() + "/scripts/blocks.lua", encrypted(hexBytes(CONTENT_KEY_HEX), "glass = {strength = 1}"));
  runScript("loadLevel('levels/Level1')");
  EXPECT_EQ(eval("blockTable.wood"), "nil");
  EXPECT_EQ(eval("blockTable.glass.strength"), "1");
}

// Only the listed top-level keys of the right type are written; anything else in objects is left
// out of the file.
TEST_F(FilesTest, SaveLevelWritesTheLevelOfObjectsAsPlainTextThatLoadLevelRefuses) {
  start(minimalGame());
  runScript(R"(
objects.theme = "forest"
objects.birdCameraData = {x = 1}
objects.castleCameraData = 5          -- not a table: left out
objects.physicsToWorld = "20"         -- not a number: left out
objects.joints = {j1 = {name = "j1"}}
objects.counts = {birds = 3}
objects.doNotWaitForMovingObjects = false
objects.extra = "not saved"
objects.world = {
  box1 = {angle = 0.5, x = 1, y = 2, name = "box1", definition = "wood", startNumber = 4, strength = 9},
  box2 = {angle = 0, x = 3, y = 4, name = "box2", definition = "rock", startNumber = "4"},
  [7] = {angle = 0, x = 0, y = 0, name = "seven", definition = "glass"},
  note = "not a table",
}
saveLevel("levels/Saved")
)");
  // The level lands in the data folder as plain text, so savedFields reads it without a key.
  const std::string path = dataDir() + "/levels/Saved.lua";
  EXPECT_EQ(savedFields(path, nullptr),
            "birdCameraData={} counts={} doNotWaitForMovingObjects=false joints={} theme=forest world={}");
  runScript("loadLevel('levels/Saved')");
  // loadLevel wants an encrypted file whose filename field matches, and this file has neither.
  EXPECT_EQ(eval("loadedObjects"), "nil");  // plain, and without "filename"

  // The world entries, read back through the game's own reader of plain saved tables.
  writeFile(docsDir() + "/level.lua", readFile(path));
  const lua::LuaTable level = game().loadPersistentFile("level.lua");
  game().setTable("savedLevel", level);
  // box1 keeps startNumber and definition but not strength; box2's startNumber was a string and is
  // dropped; the numeric key 7 comes back as the string '7'.
  EXPECT_EQ(eval("savedLevel.world.box1.startNumber .. ' ' .. savedLevel.world.box1.definition"), "4 wood");
  EXPECT_EQ(eval("savedLevel.world.box1.strength"), "nil");
  EXPECT_EQ(eval("savedLevel.world.box2.startNumber"), "nil");
  EXPECT_EQ(eval("savedLevel.world['7'].name"), "seven");
  EXPECT_EQ(eval("savedLevel.world.note"), "nil");
}

// The world entry lacks name, so saving stops with an error before anything is written.
TEST_F(FilesTest, SaveLevelWithAnIncompleteWorldEntryFailsAndLeavesTheOldFile) {
  start(minimalGame());
  writeFile(dataDir() + "/levels/Saved.lua", "old = true\n");
  const std::string error =
      scriptError("objects.world = {box = {angle = 0, x = 1, y = 2, definition = 'wood'}} saveLevel('levels/Saved')");
  EXPECT_NE(error.find("Tried to get value name from table"), std::string::npos) << error;
  // The earlier file is still byte for byte the same, so the failed save did not truncate or
  // partly overwrite it.
  EXPECT_EQ(readFile(dataDir() + "/levels/Saved.lua"), "old = true\n");
}

// ---- Saved tables --------------------------------------------------------------------

TEST_F(FilesTest, SaveLuaFileEncryptsPersistentTablesAndWritesOthersPlain) {
  // With persistent true the table goes to the documents folder under the save key; with false it
  // goes to the data folder as plain text.
  start(minimalGame());
  runScript("highscores.score = 10 highscores.name = 'Ann' scratch = {a = 1} saveLuaFile('highscores.lua', 'highscores', true) "
            "saveLuaFile('scripts/scratch.lua', 'scratch', false)");
  const Bytes saveKey = hexBytes(SAVE_KEY_HEX);
  EXPECT_EQ(savedFields(docsDir() + "/highscores.lua", &saveKey), "name=Ann score=10");
  EXPECT_EQ(savedFields(dataDir() + "/scripts/scratch.lua", nullptr), "a=1");
  // No temporary file from the write is left next to the saved one.
  EXPECT_FALSE(pendingWriteLeft(docsDir() + "/highscores.lua"));

  // Not a table: nothing is written, an old file stays as it was.
  writeFile(docsDir() + "/other.lua", "kept");
  // A global that is not a table, or one that does not exist, writes nothing in either folder.
  runScript("notATable = 5 saveLuaFile('other.lua', 'notATable', true) saveLuaFile('other.lua', 'missing', true) "
            "saveLuaFile('none.lua', 'missing', false)");
  EXPECT_EQ(readFile(docsDir() + "/other.lua"), "kept");
  EXPECT_FALSE(exists(dataDir() + "/none.lua"));

  // The next start reads it back.
  stop();
  // A restart reads highscores back from the encrypted file written above.
  start(minimalGame());
  EXPECT_EQ(eval("highscores.score .. highscores.name"), "10Ann");
}

// Each case writes settings.lua, starts the game and lists the keys of the settings table it got;
// any refused text must give an empty table, not a partly filled one.
TEST_F(FilesTest, SavedTablesAreReadUnderTheSaveKeyTheDeviceKeyOrAsPlainTextEachOnAFreshTable) {
  writeFile(docsDir() + "/device_id", DEVICE_ID);
  // 6 + 2^20 + 10 = 1048592 bytes that begin with a valid assignment, so only the size can make it
  // refused.
  const std::string big = "a = 1\n" + std::string((1 << 20) + 10, ' ');
  // A precompiled chunk that would set a = 1.
  std::string bytecode;
  {
    // A precompiled chunk from the Lua C API: lua_dump hands the writer each piece, which is
    // appended to bytecode.
    lua_State* L = luaL_newstate();
    luaL_loadstring(L, "a = 1");
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
          return 0;
        },
        &bytecode);
    lua_close(L);
  }
  const struct {
    const char* what;
    std::string bytes;
    const char* fields;
  } cases[] = {
      {"save key", encrypted(hexBytes(SAVE_KEY_HEX), "a = 1 b = {c = 'd'}"), "a=1 b={}"},
      {"device key", encrypted(hexBytes(DEVICE_KEY_HEX), "a = 2"), "a=2"},
      {"plain", "a = 3", "a=3"},
      {"save key, failing text", encrypted(hexBytes(SAVE_KEY_HEX), "x = 1 y = nil + 1"), ""},
      {"plain, failing text", "x = 1 y = nil + 1", ""},
      {"other key", encrypted(hexBytes(CONTENT_KEY_HEX), "a = 4"), ""},
      {"empty", "", ""},
      {"too large", big, ""},
      {"bytecode", bytecode, ""},
      {"endless loop", "a = 1 while true do end", ""},
      {"a library", "a = 1 os.execute('touch " + m_dir.path() + "/reached')", ""},
      {"the string library", "s = string.rep('x', 1e9)", ""},
      {"string methods", "s = ('x'):rep(1e9)", ""},
      {"globals", "a = _G", ""},
  };
  for (const auto& c : cases) {
    writeFile(docsDir() + "/settings.lua", c.bytes);
    start(minimalGame());
    runScript("fields = {} for k, v in _G.pairs(settings) do fields[#fields + 1] = k end _G.table.sort(fields)");
    std::string expected = c.fields;
    std::string seen;
    for (int i = 1;; ++i) {
      const std::string key = eval("fields[" + std::to_string(i) + "]");
      if (key == "nil") break;
      const std::string value = eval("_G.type(settings." + key + ") == 'table' and '{}' or settings." + key);
      seen += (seen.empty() ? "" : " ") + key + "=" + value;
    }
    EXPECT_EQ(seen, expected) << c.what;
    // The hostile cases change the string library; this call shows that its methods work again
    // after loading.
    EXPECT_EQ(eval("('ab'):upper()"), "AB") << c.what;  // string methods are back
    stop();
    std::filesystem::remove(docsDir() + "/settings.lua");
  }
  // The os.execute case would create this file, so its absence shows that the call never ran.
  EXPECT_FALSE(exists(m_dir.path() + "/reached"));
}

TEST_F(FilesTest, AMissingOrUnreadableSavedTableGivesAnEmptyTable) {
  // A folder with the table's name cannot be read as a file; the game still starts with an empty
  // table.
  std::filesystem::create_directories(docsDir() + "/highscores.lua");  // a folder: not readable as a file
  start(minimalGame());
  EXPECT_EQ(eval("_G.next(highscores)"), "nil");
  EXPECT_EQ(eval("_G.next(settings)"), "nil");
}

// An unreadable settings file is renamed with ".unreadable" at start, before the game's
// end-of-game save could overwrite it.
TEST_F(FilesTest, AnUnreadableSavedTableIsKeptAsideBeforeTheGameWritesItsName) {
  const std::string settings = docsDir() + "/settings.lua";
  const std::string aside = settings + ".unreadable";
  const Bytes saveKey = hexBytes(SAVE_KEY_HEX);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another key", encrypted(hexBytes(CONTENT_KEY_HEX), "sound = false")},
      {"cut short", encrypted(saveKey, "sound = false\nlanguage = 'fi'\n").substr(0, 20)},
      {"foreign text", "<settings><sound>off</sound></settings>"},
      {"too large", "sound = false\n" + std::string((1 << 20) + 10, ' ')},
  };
  for (const auto& c : cases) {
    writeFile(settings, c.bytes);
    // The start's log is captured to check that both the problem and the new name are reported.
    testing::internal::CaptureStderr();
    start(minimalGame());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(eval("_G.next(settings)"), "nil") << c.what;
    // Set aside before anything could write the name, the newest one replacing older.
    EXPECT_FALSE(exists(settings)) << c.what;
    // The aside file keeps the original bytes unchanged, so nothing is lost from an unreadable
    // table.
    EXPECT_TRUE(readFile(aside) == c.bytes) << c.what;
    EXPECT_NE(log.find("Game: Saved table settings.lua is unreadable"), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find("kept it as " + aside), std::string::npos) << c.what << ": " << log;

    runScript("settings.sound = true");
    stop();
    EXPECT_EQ(savedFields(settings, &saveKey), "sound=true") << c.what;
    // Saving settings afterwards writes a new settings.lua and leaves the aside copy as it was.
    EXPECT_TRUE(readFile(aside) == c.bytes) << c.what;
  }

  // A readable table, an empty one and a missing one are left as they are.
  for (const std::string& bytes : {encrypted(saveKey, "sound = false"), std::string()}) {
    std::filesystem::remove(aside);
    writeFile(settings, bytes);
    start(minimalGame());
    stop();
    EXPECT_FALSE(exists(aside));
  }
  std::filesystem::remove(settings);
  start(minimalGame());
  EXPECT_FALSE(exists(aside));
  stop();
}

TEST_F(FilesTest, TheSettingsAreSavedWhenTheGameEnds) {
  start(minimalGame());
  runScript("settings.sound = false settings.language = 'fi'");
  stop();
  const Bytes saveKey = hexBytes(SAVE_KEY_HEX);
  EXPECT_EQ(savedFields(docsDir() + "/settings.lua", &saveKey), "language=fi sound=false");
}

TEST_F(FilesTest, AFailedSaveAtTheEndIsReportedAndTheGameStillEnds) {
  start(minimalGame());
  // Made after start, so only the save at the end finds a folder where settings.lua should be
  // written.
  std::filesystem::create_directories(docsDir() + "/settings.lua");  // a folder is no file to replace
  // The line goes through the system log, so its masking covers it: with the folder's
  // path registered as a secret, the line names no folder.
  std::string err;
  platform::setLogSink([&err](const std::string& line) { err += line + "\n"; });
  // Registering the folder as a secret makes the log print "[hidden]" in its place, which the
  // expected line relies on.
  platform::addLogSecret(docsDir());
  stop();
  platform::setLogSink(nullptr);
  // The game still ends; the failure appears only as a log line, and no temporary write is left
  // behind.
  EXPECT_NE(err.find("Game: Unable to save settings.lua: Failed to open [hidden]/settings.lua"), std::string::npos) << err;
  EXPECT_FALSE(pendingWriteLeft(docsDir() + "/settings.lua"));
}

// ---- Names from scripts --------------------------------------------------------------

TEST_F(FilesTest, NamesFromScriptsStayInTheirFolder) {
  // Each call either fails with "Refused the path" and the given reason, or runs without any
  // error.
  start(minimalGame());
  const struct {
    std::string call;
    const char* refusal;  // "" when the name is taken
  } cases[] = {
      {"loadLevel('/etc/passwd')", "it is absolute"},
      {"loadLevel('../Level1')", "it leaves its folder"},
      {"loadLevel('levels/../../x')", "it leaves its folder"},
      {"loadLevel('levels/..')", "it leaves its folder"},
      {"loadLevel('levels\\\\Level1')", "it holds a backslash"},
      {"loadLevel('levels/Level1\\0/../../x')", "it holds a zero byte"},
      {"saveLevel('../../escaped')", "it leaves its folder"},
      {"saveLevel('/tmp/escaped')", "it is absolute"},
      {"saveLuaFile('../escaped.lua', 'settings', false)", "it leaves its folder"},
      {"saveLuaFile('sub/escaped.lua', 'settings', true)", "a saved table is a plain file name"},
      {"saveLuaFile('..', 'settings', true)", "it leaves its folder"},
      {"saveLuaFile('.', 'settings', true)", "it is no file name"},
      {"checkForLuaFile('../data_iphone/levels/Level1.lua')", "it leaves its folder"},
      {"createDirectory('/tmp/x')", "it is absolute"},
      {"loadLevel('levels/..Level1')", ""},  // ".." inside a name is no component
      {"saveLuaFile('scratch.lua', 'settings', true)", ""},
      {"saveLuaFile('scripts/scratch.lua', 'settings', false)", ""},
      {"checkForLuaFile('levels/Level1.lua')", ""},
      {"createDirectory('levels/new')", ""},
  };
  for (const auto& c : cases) {
    const std::string error = scriptError(c.call);
    if (*c.refusal) {
      EXPECT_NE(error.find("Refused the path"), std::string::npos) << c.call << ": " << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.call << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.call;
    }
  }
  EXPECT_FALSE(exists(m_dir.path() + "/escaped.lua"));
  EXPECT_FALSE(exists(m_dir.path() + "/escaped.lua"));
  EXPECT_FALSE(exists("/tmp/escaped.lua"));
  // The message shows a zero byte as an escape.
  EXPECT_NE(scriptError("loadLevel('a\\0b')").find("\"a\\0b\""), std::string::npos);
  // Strict types all the same.
  EXPECT_NE(scriptError("loadLevel(5)").find("Excepted type STRING"), std::string::npos);
  // Arguments are checked strictly by type, so 1 is not accepted where a boolean is expected.
  EXPECT_NE(scriptError("saveLuaFile('x.lua', 'settings', 1)").find("Excepted type BOOLEAN"), std::string::npos);
}

TEST_F(FilesTest, CheckForLuaFileOpensTheNameAsGivenAndDirectoriesAreNeverMade) {
  start(minimalGame());
  EXPECT_EQ(eval("checkForLuaFile('scripts/blocks.lua')"), "true");
  // The name is opened exactly as given: no ".lua" is added.
  EXPECT_EQ(eval("checkForLuaFile('scripts/blocks')"), "false");
  EXPECT_EQ(eval("checkForLuaFile('levels/Nothing.lua')"), "false");
  runScript("createDirectory('levels/new')");
  // createDirectory is accepted but creates nothing, and checkDirectory answers false even for the
  // existing levels folder.
  EXPECT_FALSE(exists(dataDir() + "/levels/new"));
  EXPECT_EQ(eval("checkDirectory('levels')"), "false");
  EXPECT_EQ(eval("checkDirectory('')"), "false");
}

// ---- Keys ----------------------------------------------------------------------------

TEST_F(FilesTest, TheKeysAreSettingsWhoseValuesNeverShow) {
  // The settings are cleared so that only the overrides set here exist; without content_key, start
  // throws.
  io::Settings::instance().clear();
  io::Settings::instance().setOverride("save_key", SAVE_KEY_HEX);
  std::string error;
  try {
    start(minimalGame());
  } catch (const lang::Exception& e) {
    error = message(e);
  }
  EXPECT_EQ(error, "Setting content_key is not set");

  // The last two hex digits are replaced with "zz", so the value has the right length but is not
  // valid hex.
  const std::string wrong = std::string(CONTENT_KEY_HEX).substr(0, 60) + "zz";
  io::Settings::instance().setOverride("content_key", wrong.c_str());
  error.clear();
  try {
    start(minimalGame());
  } catch (const lang::Exception& e) {
    error = message(e);
  }
  // The error names the setting but must not repeat any part of its value, checked through its
  // first 16 characters.
  EXPECT_EQ(error.find(wrong.substr(0, 16)), std::string::npos) << error;
  EXPECT_NE(error.find("content_key"), std::string::npos) << error;
}

}  // namespace
