// GameLua's files: the three file keys, the encrypted data files of the data directory
// (scripts, data tables, levels), level saving, and the saved tables of the documents
// folder.
//
// Every data file is one AES ciphertext under the content key (encrypt.h). A saved
// table is saved-table text under the save key; it is read back under the save key,
// then under the device-bound key, then as plain text.
#include <GameLog.h>
#include <GameLua.h>

#include <Particles.h>


#include <encrypt.h>
#include <uniqueid.h>

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/DataCorruptedException.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/PathName.h>
#include <io/Settings.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <lauxlib.h>
#include <lua.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

const int KEY_BYTES = 32;

// A saved table is a few kilobytes of settings or scores; anything past this bound is
// not one of ours and is not read at all.
const int MAX_SAVED_TABLE_BYTES = 1 << 20;

// Reads what is left of in into bytes.
void readAll(io::InputStream& in, lang::Array<unsigned char>& bytes) {
  int size = 0;
  bytes.resize(in.available() > 0 ? in.available() : 0);
  for (;;) {
    if (size == bytes.size()) bytes.resize(size + (size < 4096 ? 4096 : size));
    const int n = in.read(bytes.data() + size, bytes.size() - size);
    if (n <= 0) break;
    size += n;
  }
  bytes.resize(size);
}

// Clears a flag on every way out of a scope.
class FlagReset {
 public:
  explicit FlagReset(bool& flag) : m_flag(flag) {}
  ~FlagReset() { m_flag = false; }
  FlagReset(const FlagReset&) = delete;
  FlagReset& operator=(const FlagReset&) = delete;

 private:
  bool& m_flag;
};

// While saved-table text runs, string values lose their methods: ("x"):rep(n) would
// otherwise reach the string library from a chunk whose environment holds nothing.
class StringMethodsHidden {
 public:
  explicit StringMethodsHidden(lua_State* L) : m_L(L), m_ref(LUA_NOREF) {
    lua::LuaStackRestore guard(L);
    if (!lua_checkstack(L, 4)) return;
    lua_pushliteral(L, "");
    if (!lua_getmetatable(L, -1)) return;
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);  // pops the old __index
    lua_pushliteral(L, "__index");
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  ~StringMethodsHidden() {
    if (m_ref == LUA_NOREF) return;
    lua::LuaStackRestore guard(m_L);
    lua_pushliteral(m_L, "");
    if (lua_getmetatable(m_L, -1)) {
      lua_pushliteral(m_L, "__index");
      lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_ref);
      lua_rawset(m_L, -3);
    }
    luaL_unref(m_L, LUA_REGISTRYINDEX, m_ref);
  }
  StringMethodsHidden(const StringMethodsHidden&) = delete;
  StringMethodsHidden& operator=(const StringMethodsHidden&) = delete;

 private:
  lua_State* m_L;
  int m_ref;  // registry reference to the metatable's old __index
};

}  // namespace

// ---- Keys ---------------------------------------------------------------------------

// The content and save keys are settings ("content_key", "save_key": 64 hexadecimal
// digits each). The device-bound key mixes the content key with this installation's
// identifier: byte i is content byte i XOR identifier character i, for the first
// min(32, length) characters; the rest are zero.
void GameLua::buildKeys() {
  const io::Settings& settings = io::Settings::instance();
  m_contentKey = settings.getHexBytes("content_key", KEY_BYTES);

  const lang::String id = getUniqueID();
  m_deviceKey.resize(KEY_BYTES, 0);
  const int n = id.length() < KEY_BYTES ? id.length() : KEY_BYTES;
  for (int i = 0; i < n; ++i) m_deviceKey[i] = m_contentKey[i] ^ static_cast<unsigned char>(id.charAt(i));

  m_saveKey = settings.getHexBytes("save_key", KEY_BYTES);
}

// ---- Data files ---------------------------------------------------------------------

void GameLua::readDataFile(const lang::String& path, lang::Array<unsigned char>& plain) const {
  lang::Array<unsigned char> cipher;
  {
    io::FileInputStream in(path);
    readAll(in, cipher);
  }
  if (!decrypt(m_contentKey, cipher, plain)) {
    const std::string reason = decryptFailureReason(cipher.size(), "content key");
    lang::throwError(io::DataCorruptedException(lang::Format("Unable to decrypt {0}: {1}", path, reason.c_str())));
  }
}

void GameLua::loadLuaFile(const lang::String& file, const lang::String& name) {
  try {
    lang::Array<unsigned char> plain;
    readDataFile(m_application->path(file), plain);
    io::ByteArrayInputStream in(plain.data(), plain.size());
    if (name.length() > 0) {
      lua::LuaTable table(m_luaState);
      table.read(&in);
      setTable(name, table);
    } else {
      read(&in);
    }
  } catch (const lang::Exception& e) {
    lang::Debug::printf("Unable to load lua file %s\n", file.data());
    e.showExceptionDialog();
  }
}

void GameLua::compile(const lang::String& path) {
  try {
    lang::Array<unsigned char> plain;
    readDataFile(path, plain);
    io::ByteArrayInputStream in(plain.data(), plain.size());
    m_luaState->compile(&in, plain.size(), path, this);  // the chunk is named after its file
    call("updateValues");
    m_compiled = true;
  } catch (const lang::Exception& e) {
    e.showExceptionDialog();
  }
}

bool GameLua::checkForLuaFile(const lang::String& file) {
  try {
    io::FileInputStream in(m_application->path(file));
    return true;
  } catch (const lang::Exception&) {
    return false;
  }
}

void GameLua::createDirectory(const lang::String&) {}

bool GameLua::checkDirectory(const lang::String&) { return false; }

// ---- Levels -------------------------------------------------------------------------

void GameLua::loadLevel(const lang::String& name) {
  m_loading = true;
  FlagReset loading(m_loading);  // cleared however the call ends
  m_rockRollingClip = -1;
  m_woodRollingClip = -1;
  m_lightRollingClip = -1;
  m_accumulator = 0.f;

  lang::Debug::printf("Loading blocks...\n");
  loadLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");
  loadLuaFile(getString("scriptPath") + "/particles.lua", "particleTable");

  lang::Debug::printf("Removing physics objects...\n");
  removePhysicsObjects();
  m_particles->clearAll();
  for (int i = 0; i < 6; ++i) {
    m_trailPoints[i].resize(0);
    m_trailPuffs[i].resize(0);
  }

  lang::Debug::printf("Loading level from file...\n");
  // Until the level has loaded whole, the scripts see no level: a failure leaves
  // "loadedObjects" nil, not the previous level's table over an empty world.
  remove("loadedObjects");
  try {
    lua::LuaTable level(m_luaState);
    const io::PathName path(m_application->path(name + ".lua"));
    lang::Array<unsigned char> plain;
    readDataFile(lang::String(path.m_path), plain);
    io::ByteArrayInputStream in(plain.data(), plain.size());
    level.read(&in);
    // The text names its own file, so a level renamed or copied by hand is refused.
    if (!level.isString("filename") || level.getString("filename").compareTo(path.filename()) != 0) {
      lang::throwError(io::DataCorruptedException(
          lang::Format("Level {0} does not name its own file in \"filename\"", lang::String(path.m_path))));
    }
    setTable("loadedObjects", level);
  } catch (const lang::Exception&) {
    // The level text ran under its own protected call, so a Lua error in it has
    // already been unwound: returning into the calling script is safe.
    lang::Debug::printf("Unable to load level.\n");
  }
}

namespace {

// Replaces a plain file of the data folder with bytes. The stream commits only on
// close(), so a write cut short leaves the old file whole.
void writeFile(const lang::String& path, const lang::Array<unsigned char>& bytes) {
  io::FileOutputStream out(path);
  out.write(bytes.data(), bytes.size());
  out.close();
}

}  // namespace

void GameLua::saveLevel(const lang::String& name) {
  lua::LuaState* state = m_luaState;
  const lua::LuaTable objects = getTable("objects");
  // The exact Lua type of a field (the table handles' testers accept conversions).
  auto typeOf = [&](const lua::LuaTable& table, const char* key) {
    lua::LuaStackRestore guard(lua());
    table.pushMember(key);
    return state->type(-1);
  };

  lua::LuaTable level(state);
  if (typeOf(objects, "theme") == lua::LuaState::TYPE_STRING) level.setString("theme", objects.getString("theme"));
  for (const char* key : {"birdCameraData", "castleCameraData"}) {
    if (objects.isTable(key)) level.setTable(key, objects.getTable(key));
  }
  if (typeOf(objects, "physicsToWorld") == lua::LuaState::TYPE_NUMBER) {
    level.setNumber("physicsToWorld", objects.getNumber("physicsToWorld"));
  }
  for (const char* key : {"joints", "counts"}) {
    if (objects.isTable(key)) level.setTable(key, objects.getTable(key));
  }
  if (objects.isBoolean("doNotWaitForMovingObjects")) {
    level.setBoolean("doNotWaitForMovingObjects", objects.getBoolean("doNotWaitForMovingObjects"));
  }

  lua::LuaTable world(state);
  if (objects.isTable("world")) {
    const lua::LuaTable source = objects.getTable("world");
    lua::LuaStackRestore guard(lua());
    lua::LuaState::pushTable(lua(), &source);
    state->pushNil();
    while (state->next(-2)) {
      if (state->type(-1) == lua::LuaState::TYPE_TABLE) {
        const lua::LuaTable entry = state->toTable(-1);
        lua::LuaTable copy(state);
        copy.setNumber("angle", entry.getNumber("angle"));
        copy.setNumber("x", entry.getNumber("x"));
        copy.setNumber("y", entry.getNumber("y"));
        copy.setString("name", entry.getString("name"));
        copy.setString("definition", entry.getString("definition"));
        if (typeOf(entry, "startNumber") == lua::LuaState::TYPE_NUMBER) {
          copy.setNumber("startNumber", entry.getNumber("startNumber"));
        }
        // The key as text; a number key is converted on a copy, so the traversal's
        // own key stays a number.
        const lua::LuaState::Type keyType = state->type(-2);
        if (keyType != lua::LuaState::TYPE_STRING && keyType != lua::LuaState::TYPE_NUMBER) {
          lang::throwError(lua::LuaException(lang::Format(
              "Cannot save the level: a key of objects.world is a {0}", lua::LuaState::toString(keyType))));
        }
        state->push(-2);
        const lang::String key(lua_tostring(lua(), -1));
        state->pop(1);
        world.setTable(key, copy);
      }
      state->pop(1);
    }
  }
  level.setTable("world", world);

  io::ByteArrayOutputStream text(0);
  level.write(&text, 0, false);
  const lang::Array<unsigned char>& bytes = text.toByteArray();
  writeFile(m_application->path(name + ".lua"), bytes);
}

// ---- Saved tables -------------------------------------------------------------------


void GameLua::saveLuaFile(const lang::String& file, const lang::String& table, bool persistent) {
  if (!isTable(table)) return;  // nothing to save: the file stays as it was
  const lua::LuaTable saved = getTable(table);

  // The whole text first: a failure part way (a table nested too deep) leaves the
  // file alone.
  io::ByteArrayOutputStream text(0);
  saved.write(&text, 0, false);
  const lang::Array<unsigned char>& plain = text.toByteArray();

  if (!persistent) {
    writeFile(m_application->path(file), plain);
    return;
  }
  lang::Array<unsigned char> cipher;
  if (!encrypt(m_saveKey, plain, cipher)) {
    lang::throwError(lang::Exception(lang::Format("Unable to encrypt {0}", file)));
  }
  // The stream replaces the file only when close() commits, so a save cut short
  // leaves the old table whole.
  io::AppDataOutputStream out(file);
  out.write(cipher.data(), cipher.size());
  out.close();
}

namespace {

// A saved table that exists but cannot be read is never written over: it is renamed to
// "<name>.unreadable" (replacing an older one) before the game writes the name again,
// and the log says so. A folder in its place is left alone, as no write can replace it.
void keepAside(const lang::String& file, const char* why) {
  std::string path;
  try {
    const lang::String joined = io::PathName(io::AppDataInputStream::m_rootPath, file).m_path;
    path.assign(joined.data(), size_t(joined.length()));
  } catch (const lang::Exception&) {
    return;  // a name that cannot be joined names no file
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  const std::string aside = path + ".unreadable";
  if (std::rename(path.c_str(), aside.c_str()) == 0) {
    GameLog(std::string("Saved table ") + file.data() + " is unreadable (" + why + "): kept it as " + aside);
  } else {
    GameLog(std::string("Saved table ") + file.data() + " is unreadable (" + why +
            ") and cannot be kept aside: " + std::strerror(errno));
  }
}

}  // namespace

lua::LuaTable GameLua::loadPersistentFile(const lang::String& file) {
  lang::Array<unsigned char> stored;
  try {
    io::AppDataInputStream in(file);
    if (in.available() > MAX_SAVED_TABLE_BYTES) {
      lang::Debug::printf("Saved table %s is too large\n", file.data());
      keepAside(file, "larger than 1 MiB");
      return lua::LuaTable(m_luaState);
    }
    readAll(in, stored);
  } catch (const lang::Exception&) {
    keepAside(file, "the file cannot be read");  // a missing one gives an empty table
    return lua::LuaTable(m_luaState);
  }
  if (stored.size() > MAX_SAVED_TABLE_BYTES) {
    keepAside(file, "larger than 1 MiB");
    return lua::LuaTable(m_luaState);
  }

  // Each attempt fills a fresh table, so one that fails part way leaves nothing
  // behind. The text runs with that table as its whole environment, under the
  // interpreter's work budget for saved-table text.
  StringMethodsHidden hidden(lua());
  const lang::Array<unsigned char>* keys[] = {&m_saveKey, &m_deviceKey, nullptr};
  for (const lang::Array<unsigned char>* key : keys) {
    lang::Array<unsigned char> plain;
    if (key && !decrypt(*key, stored, plain)) continue;
    const lang::Array<unsigned char>& text = key ? plain : stored;
    lua::LuaTable table(m_luaState);
    try {
      io::ByteArrayInputStream in(text.data(), text.size());
      table.read(&in);
      return table;
    } catch (const lua::LuaException&) {
      continue;  // not this form: try the next
    } catch (const lang::Exception&) {
      break;
    }
  }
  keepAside(file, "no saved table under either key or as plain text");
  return lua::LuaTable(m_luaState);
}

// ---- Script functions -----------------------------------------------------------------
// The names scripts give stay inside their folder: relative, without ".." components,
// backslashes or zero bytes; a saved table's name is a plain file name. They are read
// here rather than through the fixed-parameter dispatch, which ends a text at its first
// zero byte and so could not see one.

namespace {

// The name as it can be shown in a message: control bytes escaped.
lang::String shown(const char* s, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\%u", unsigned(c));
      text += code;
    } else {
      text += char(c);
    }
  }
  return lang::String(text.c_str());
}

// Why the name is refused, or null.
const char* refusal(const char* s, size_t n, bool plainName) {
  if (std::memchr(s, 0, n)) return "it holds a zero byte";
  if (std::memchr(s, '\\', n)) return "it holds a backslash";
  if (n > 0 && s[0] == '/') return "it is absolute";
  if (plainName && std::memchr(s, '/', n)) return "a saved table is a plain file name";
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || s[i] == '/') {
      if (i - start == 2 && s[start] == '.' && s[start + 1] == '.') return "it leaves its folder";
      start = i + 1;
    }
  }
  if (plainName && n == 1 && s[0] == '.') return "it is no file name";
  return nullptr;
}

}  // namespace

lang::String GameLua::pathArgument(lua::LuaState* state, int index, bool plainName) {
  state->checkType(index, lua::LuaState::TYPE_STRING);
  size_t n = 0;
  const char* s = lua_tolstring(lua(), index, &n);
  if (const char* why = refusal(s, n, plainName)) {
    lang::throwError(lua::LuaException(lang::Format("Refused the path \"{0}\": {1}", shown(s, n), why)));
  }
  return lang::String(s);
}

int GameLua::scriptLoadLevel(lua::LuaState* state) {
  loadLevel(pathArgument(state, 1, false));
  return 0;
}

int GameLua::scriptSaveLevel(lua::LuaState* state) {
  saveLevel(pathArgument(state, 1, false));
  return 0;
}

int GameLua::scriptSaveLuaFile(lua::LuaState* state) {
  // Every argument is checked before anything happens.
  state->checkType(1, lua::LuaState::TYPE_STRING);
  const lang::String table(state->toString(2));
  const bool persistent = state->toBoolean(3);
  const lang::String file = pathArgument(state, 1, persistent);
  saveLuaFile(file, table, persistent);
  return 0;
}

int GameLua::scriptCheckForLuaFile(lua::LuaState* state) {
  state->pushBoolean(checkForLuaFile(pathArgument(state, 1, false)));
  return 1;
}

int GameLua::scriptCreateDirectory(lua::LuaState* state) {
  createDirectory(pathArgument(state, 1, false));
  return 0;
}
