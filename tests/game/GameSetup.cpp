/*
 * Starts the game outside the shell: data files are encrypted with the content key, turns of the
 * screen are recorded, the settings and app-data streams point at the test keys and folder, and
 * the start is framework::configure then framework::init.
 */
#include "GameSetup.h"


#include <encrypt.h>

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/Settings.h>
#include <platform/folders.h>

#include <cstdlib>
#include <filesystem>

namespace gamecore {

const char* const CONTENT_KEY_HEX = "7a1c9e0b44d2f3a65c8e17b2094fd3e6a1b2c3d4e5f60718293a4b5c6d7e8f90";
const char* const SAVE_KEY_HEX = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdeffedcba9876543210";

std::string encrypted(const Bytes& key, const std::string& plain) {
  Bytes out;
  // An encryption failure aborts, as there is no way to report it; a decryption failure instead
  // returns false and leaves *plain as it was.
  if (!encrypt(key, toBytes(plain), out)) std::abort();
  return toString(out);
}

bool decrypted(const Bytes& key, const std::string& cipher, std::string* plain) {
  Bytes out;
  if (!decrypt(key, toBytes(cipher), out)) return false;
  *plain = toString(out);
  return true;
}

void DataSet::write(const std::string& folder) const {
  const Bytes key = hexBytes(CONTENT_KEY_HEX);
  for (const auto& file : files) {
    // The suffix test is case-sensitive and needs a name longer than ".lua": "a.lua" is encrypted,
    // while ".lua" and "x.LUA" are written plain.
    const bool lua = file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, ".lua") == 0;
    writeFile(folder + "/" + file.first, lua ? encrypted(key, file.second) : file.second);
  }
}

void TestOS::setOrientation(gr::Context::OrientationType orientation) {
  // The turn is recorded even while no context is set, so turns asked before startGame gives os
  // its context still show.
  orientations.push_back(int(orientation));
  if (context) context->setOrientation(orientation);
}

void useTestKeys() {
  io::Settings::instance().setOverride("content_key", CONTENT_KEY_HEX);
  io::Settings::instance().setOverride("save_key", SAVE_KEY_HEX);
}

void useDocumentsFolder(const std::string& docs) {
  std::filesystem::create_directories(docs);
  io::AppDataInputStream::setRootPath(docs.c_str());
  io::AppDataOutputStream::setRootPath(docs.c_str());
  platform::setDocumentsPath(docs);
}

GameApp* startGame(TestOS& os, const std::string& folder, gr::Context* context) {
  framework::App::Configuration config;
  framework::configure(config, os);
  // The data path and context are set before init, so getDefaultDataPath and setOrientation
  // already see them during init.
  os.dataPath = folder;
  os.context = context;
  return static_cast<GameApp*>(framework::init(&os, context));
}

}  // namespace gamecore
