// What the game needs to start outside the shell, for the game's tests and its
// benchmarks alike (no GoogleTest here: the benchmarks compile this file too): the
// test keys as settings, a data folder of encrypted game files made from plain
// sources, the documents folder, an OS interface that records what the game asks of
// it, and the start itself.
//
//   useTestKeys(); DataSet{files}.write(folder + "/data_iphone");
//   useDocumentsFolder(folder + "/docs"); startGame(os, folder, context);
#ifndef TESTS_GAME_GAMESETUP_H
#define TESTS_GAME_GAMESETUP_H

#include "support/ByteArrays.h"
#include "support/Files.h"

#include <GameApp.h>

#include <framework/OSInterface.h>
#include <gr/Context.h>
#include <lang/Array.h>

#include <map>
#include <string>
#include <vector>

namespace gamecore {

using Bytes = lang::Array<unsigned char>;
using zutest::hexBytes;
using zutest::toBytes;
using zutest::toString;
using zutest::writeFile;

/// The keys the tests give as the settings "content_key" and "save_key".
extern const char* const CONTENT_KEY_HEX;
extern const char* const SAVE_KEY_HEX;

/// The ciphertext of plain under key; the plain text of cipher, or nothing when
/// decryption fails.
std::string encrypted(const Bytes& key, const std::string& plain);
bool decrypted(const Bytes& key, const std::string& cipher, std::string* plain);


/// Plain sources of a data folder by relative name. write() encrypts every ".lua"
/// file with the content key and writes the rest as they are.
struct DataSet {
  std::map<std::string, std::string> files;
  void write(const std::string& folder) const;
};

/// The OS interface: the default data path is a folder of the test; a turn of the
/// screen is recorded and made on the context (when there is one).
class TestOS : public framework::OSInterface {
 public:
  std::string dataPath;
  gr::Context* context = nullptr;  // borrowed
  std::vector<int> orientations;   // every setOrientation, in order

  void loadShaders(const lang::String&, bool) override {}
  lang::String getDefaultDataPath() override { return lang::String(dataPath.c_str()); }
  void setResolution(int, int) override {}
  void setOrientation(gr::Context::OrientationType orientation) override;
};

/// Gives CONTENT_KEY_HEX and SAVE_KEY_HEX as the settings "content_key" and
/// "save_key" (io::Settings overrides, until the settings are cleared).
void useTestKeys();
/// Makes the folder docs (and the missing ones above it) and makes it the game's
/// documents folder: the root of the app-data streams and the platform's documents path.
void useDocumentsFolder(const std::string& docs);
/// Starts the game as the shell does, configure then init, over os on context. os's
/// data path becomes folder (the folder that holds "data_iphone") and its context
/// becomes context. The game is the shell's app until framework::App::deleteApp().
GameApp* startGame(TestOS& os, const std::string& folder, gr::Context* context);

}  // namespace gamecore

#endif
