// zu-crypt: where the key comes from, files encrypted for the game's own decrypt, and
// the refusals, as functions and as the program.
#include "ToolsTestSupport.h"

#include "support/ByteArrays.h"

#include <tools/Crypt.h>

#include <encrypt.h>

#include <sys/stat.h>

using namespace toolstest;
using zutest::hexOf;
using zutest::readFile;
using zutest::ScopedEnv;
using zutest::writeFile;

namespace {

const char* const OTHER_KEY = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// Each test starts with both key variables unset and an empty temporary folder; settingsFolder
// writes its text as dir/settings/zu.settings and returns the folder.
class CryptTest : public ::testing::Test {
 protected:
  // The tests choose the key sources themselves.
  ScopedEnv noContentKey{"ZU_CONTENT_KEY", nullptr};
  ScopedEnv noSaveKey{"ZU_SAVE_KEY", nullptr};
  TempFolder dir;

  std::string settingsFolder(const std::string& lines) {
    // The mkdir result is ignored, so a second call in one test rewrites the same file.
    mkdir((dir / "settings").c_str(), 0755);
    writeFile(dir / "settings/zu.settings", lines);
    return dir / "settings";
  }
};

TEST_F(CryptTest, KeyComesFromTheFirstSourceThatHasIt) {
  // The settings text mixes a "--" comment line, spaces around "=" and a trailing " ;", all of
  // which loadKey accepts.
  const std::string folder =
      settingsFolder(std::string("-- keys\ncontent_key=") + testKeyHex() + "\nsave_key = " + OTHER_KEY + " ;\n");
  // A blank line, leading spaces and a CRLF around the digits; the last check of this test shows
  // loadKey reads past them.
  writeFile(dir / "key.txt", std::string("\n  ") + OTHER_KEY + "\r\n");

  // Only the settings path is given, so the default setting, content_key, is read.
  tools::KeySource fromFolder;
  fromFolder.settings = folder;
  EXPECT_EQ(hexOf(tools::loadKey(fromFolder)), testKeyHex());

  tools::KeySource fromFile = fromFolder;
  // The settings path may name the folder or the zu.settings file in it.
  fromFile.settings = folder + "/zu.settings";
  EXPECT_EQ(hexOf(tools::loadKey(fromFile)), testKeyHex());

  tools::KeySource saveKey = fromFolder;
  saveKey.setting = "save_key";
  EXPECT_EQ(hexOf(tools::loadKey(saveKey)), OTHER_KEY);

  // The environment overrides the settings file, a key file overrides both.
  {
    // Precedence shown here: key file over ZU_CONTENT_KEY over the settings file.
    ScopedEnv env("ZU_CONTENT_KEY", OTHER_KEY);
    EXPECT_EQ(hexOf(tools::loadKey(fromFolder)), OTHER_KEY);
    writeFile(dir / "key2.txt", testKeyHex());
    tools::KeySource keyFile = fromFolder;
    keyFile.keyFile = dir / "key2.txt";
    EXPECT_EQ(hexOf(tools::loadKey(keyFile)), testKeyHex());
  }
  tools::KeySource keyFileOnly;
  keyFileOnly.keyFile = dir / "key.txt";
  EXPECT_EQ(hexOf(tools::loadKey(keyFileOnly)), OTHER_KEY);
}

TEST_F(CryptTest, BadKeysAreRefusedWithoutShowingThem) {
  const std::string shortKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcd";  // 62 digits
  const std::string folder = settingsFolder("content_key=" + shortKey + "\n");
  // Still 64 characters, but the first two are not hexadecimal.
  writeFile(dir / "bad.txt", std::string("zz") + (testKeyHex() + 2));
  writeFile(dir / "other.settings", std::string("content_key=") + testKeyHex());
  // 64 good digits followed by a zero byte and "00"; the zero byte alone makes it refused.
  writeFile(dir / "zero.txt", std::string(testKeyHex()) + std::string(1, '\0') + "00");

  // KeySource is filled in the order setting, key file, settings path.
  struct Case {
    const char* name;
    tools::KeySource source;
    std::string expected;
  } cases[] = {
      {"no source", {}, "Setting content_key is not set (give --key-file, ZU_CONTENT_KEY or --settings)"},
      {"62 digits", {"content_key", "", folder},
       "Setting content_key must be 64 hexadecimal digits (settings file " + folder + "/zu.settings)"},
      {"not hexadecimal", {"content_key", dir / "bad.txt", ""},
       "Setting content_key must be 64 hexadecimal digits (key file " + dir / "bad.txt" + ")"},
      {"no save key in the file", {"save_key", "", folder},
       "Setting save_key is not set (give --key-file, ZU_SAVE_KEY or --settings)"},
      {"zero byte in the key file", {"content_key", dir / "zero.txt", ""},
       dir / "zero.txt" + ": holds a zero byte, not 64 hexadecimal digits"},
      {"missing key file", {"content_key", dir / "none.txt", ""}, dir / "none.txt" + ": No such file or directory"},
      {"settings file of another name", {"content_key", "", dir / "other.settings"},
       dir / "other.settings" + ": a settings file is named zu.settings (or give its folder)"},
      {"folder without settings", {"content_key", "", dir.path()}, dir / "zu.settings" + ": no such settings file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = toolError([&] { tools::loadKey(c.source); });
    EXPECT_EQ(message, c.expected);
    // No message may quote a refused key, checked with the first 16 digits of the short key and 16
    // digits after the "zz".
    EXPECT_EQ(message.find(shortKey.substr(0, 16)), std::string::npos);
    EXPECT_EQ(message.find(std::string(testKeyHex() + 2, 16)), std::string::npos);
  }
}

TEST_F(CryptTest, EncryptedFilesDecryptWithTheGamesCipher) {
  tools::KeySource source;
  source.settings = settingsFolder(std::string("content_key=") + testKeyHex());
  const lang::Array<unsigned char> key = tools::loadKey(source);

  const std::string plain = "-- a level\nfilename = \"Level1.lua\"\n" + std::string(1000, 'x');
  writeFile(dir / "level.lua", plain);
  tools::encryptFile(key, dir / "level.lua", dir / "level.enc");
  const std::string cipher = readFile(dir / "level.enc");
  // The output is whole 16-byte blocks, here for an input over 1000 bytes.
  ASSERT_EQ(cipher.size() % 16, 0u);
  lang::Array<unsigned char> out;
  // decrypt from encrypt.h is the game's own, so files the tool writes are readable by the game.
  ASSERT_TRUE(decrypt(key, reinterpret_cast<const unsigned char*>(cipher.data()), int(cipher.size()), out));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size())), plain);

  tools::decryptFile(key, dir / "level.enc", dir / "level.back");
  EXPECT_EQ(readFile(dir / "level.back"), plain);

  // In place, both ways; an empty file is one block.
  tools::encryptFile(key, dir / "level.back", dir / "level.back");
  // Encrypting the same bytes under the same key again gives the same cipher text, in place as
  // well.
  EXPECT_EQ(readFile(dir / "level.back"), cipher);
  tools::decryptFile(key, dir / "level.back", dir / "level.back");
  EXPECT_EQ(readFile(dir / "level.back"), plain);
  writeFile(dir / "empty", "");
  tools::encryptFile(key, dir / "empty", dir / "empty.enc");
  // Zero bytes of input still give one 16-byte block.
  EXPECT_EQ(readFile(dir / "empty.enc").size(), 16u);
}

TEST_F(CryptTest, FilesThatDoNotDecryptWriteNothing) {
  tools::KeySource source;
  source.settings = settingsFolder(std::string("content_key=") + testKeyHex() + "\nsave_key=" + OTHER_KEY);
  const lang::Array<unsigned char> key = tools::loadKey(source);
  source.setting = "save_key";
  // A second, different key, loaded from save_key.
  const lang::Array<unsigned char> other = tools::loadKey(source);
  writeFile(dir / "plain.lua", "x = 1\n");
  tools::encryptFile(key, dir / "plain.lua", dir / "a.enc");
  // 20 bytes is not a multiple of 16, which the length check refuses before any decryption.
  writeFile(dir / "odd.enc", std::string(20, 'a'));

  EXPECT_EQ(toolError([&] { tools::decryptFile(other, dir / "a.enc", dir / "out"); }),
            dir / "a.enc" + ": does not decrypt under this key (wrong key, or not an encrypted data file)");
  EXPECT_EQ(toolError([&] { tools::decryptFile(key, dir / "odd.enc", dir / "out"); }),
            dir / "odd.enc" + ": not an encrypted data file (its length, 20 bytes, is not a multiple of 16)");
  EXPECT_EQ(toolError([&] { tools::decryptFile(key, dir / "plain.lua", dir / "out"); }),
            dir / "plain.lua" + ": not an encrypted data file (its length, 6 bytes, is not a multiple of 16)");
  EXPECT_EQ(toolError([&] { tools::encryptFile(key, dir / "none.lua", dir / "out"); }),
            dir / "none.lua" + ": No such file or directory");
  // None of the failed calls above left an output file behind.
  EXPECT_FALSE(zutest::exists(dir / "out"));
  // A missing folder on the output path is not created.
  EXPECT_EQ(toolError([&] { tools::encryptFile(key, dir / "plain.lua", dir / "no/such/folder/out"); }),
            dir / "no/such/folder/out" + ": No such file or directory");
}

// The program: the key from the environment or a key file, never from an argument.
TEST_F(CryptTest, Program) {
  writeFile(dir / "a.lua", "print('hi')\n");
  writeFile(dir / "key.txt", testKeyHex());
  const std::string keyEnv = std::string("ZU_CONTENT_KEY=") + testKeyHex();

  // runTool strips inherited key variables, so this run's key comes only from the env entry given.
  ProgramRun run = runTool("zu-crypt", {"encrypt", dir / "a.lua", dir / "a.enc"}, {keyEnv});
  EXPECT_EQ(run.status, 0) << run.err;
  // No key variable here; the key comes from the key file alone.
  run = runTool("zu-crypt", {"decrypt", "--key-file", dir / "key.txt", dir / "a.enc", dir / "a.out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir / "a.out"), "print('hi')\n");

  run = runTool("zu-crypt", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.compare(0, 16, "Usage: zu-crypt "), 0) << run.out;

  // --save-key reads ZU_SAVE_KEY, a different key from the one that encrypted a.enc, so decryption
  // fails with status 1 and writes no b.out.
  run = runTool("zu-crypt", {"decrypt", "--save-key", dir / "a.enc", dir / "b.out"}, {std::string("ZU_SAVE_KEY=") + OTHER_KEY});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-crypt: " + dir / "a.enc" +
                         ": does not decrypt under this key (wrong key, or not an encrypted data file)\n");
  EXPECT_FALSE(zutest::exists(dir / "b.out"));

  // A key on the command line is no option at all.
  run = runTool("zu-crypt", {"encrypt", std::string("--content-key=") + testKeyHex(), dir / "a.lua", dir / "c.enc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-crypt: unknown option --content-key\n");
  // The rejected option's key text is not echoed to standard error.
  EXPECT_EQ(run.err.find(testKeyHex()), std::string::npos);
  // An output path is missing, so the arguments are refused with status 1.
  run = runTool("zu-crypt", {"encrypt", dir / "a.lua"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-crypt: expected encrypt or decrypt, an input and an output (see --help)\n");
}

}  // namespace
