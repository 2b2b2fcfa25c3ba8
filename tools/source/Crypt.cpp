// zu-crypt: encrypting and decrypting the game's data files with a key from the settings.
#include <tools/CommandLine.h>
#include <tools/Crypt.h>
#include <tools/Files.h>
#include <tools/ToolError.h>

#include <encrypt.h>

#include <io/Settings.h>
#include <lang/Format.h>
#include <lang/String.h>
#include <lang/Throwable.h>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace tools {

namespace {

// Key length in bytes that getHexBytes must produce: 32 bytes is an AES-256 key, given as 64
// hexadecimal digits.
const int KEY_BYTES = 32;

const char* const USAGE =
    "Usage: zu-crypt encrypt|decrypt [options] INPUT OUTPUT\n"
    "\n"
    "Encrypts or decrypts one data file of the game: AES-256 in CBC mode with a zero\n"
    "initialisation vector and PKCS#7 padding, the whole file one ciphertext. OUTPUT is\n"
    "replaced whole and may be INPUT itself. A file that does not decrypt under the key\n"
    "(wrong length or padding) is an error and writes nothing.\n"
    "\n"
    "The key is the setting content_key (save_key with --save-key): 64 hexadecimal\n"
    "digits, taken from the first of these that has it:\n"
    "  --key-file=PATH   a file holding the digits\n"
    "  ZU_CONTENT_KEY    the environment (ZU_SAVE_KEY for the save key)\n"
    "  --settings=PATH   the settings file zu.settings, or a folder holding it\n"
    "The key itself is never an argument (others can read a program's arguments) and\n"
    "is never printed.\n"
    "\n"
    "Options:\n"
    "  --save-key        use the setting save_key (the saved tables' key)\n"
    "  --key-file=PATH   see above\n"
    "  --settings=PATH   see above\n"
    "  --help            show this text\n";

// Uppercases ASCII letters only, to build the environment variable's name: "content_key" becomes
// "CONTENT_KEY", and so ZU_CONTENT_KEY.
std::string upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// Builds the string from the formatted message's data and length, not from a terminated C string.
std::string messageOf(const lang::Throwable& e) {
  const lang::String m = e.getMessage().format();
  return std::string(m.data(), size_t(m.length()));
}

// The folder whose settings file the option names: the option itself when it is a
// folder, else the folder of a file named zu.settings.
std::string settingsFolder(const std::string& path) {
  const std::string fileName = io::Settings::FILE_NAME;
  std::string folder = path;
  // A path that is not a folder is accepted only when its last component is the settings file's
  // name; the settings are then loaded from its folder.
  if (!isFolder(path)) {
    if (fileNameOf(path) != fileName)
      throw ToolError(path + ": a settings file is named " + fileName + " (or give its folder)");
    folder = folderOf(path);
    // An empty folder is replaced by "." so that the stat below and loadFiles look in the current
    // folder.
    if (folder.empty()) folder = ".";
  }
  struct stat st;
  const std::string file = joinPath(folder, fileName);
  // The settings file must exist and be a regular file. A folder without it is refused here,
  // before anything is loaded.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw ToolError(file + ": no such settings file");
  return folder;
}

// Strips spaces, tabs and line ends from both ends, so a key file ending in a newline yields just
// its digits. An all-blank input yields "".
std::string trimmed(const std::string& s) {
  size_t begin = 0, end = s.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (begin < end && space(s[begin])) ++begin;
  while (end > begin && space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// OPENSSL_cleanse overwrites the bytes in a way the compiler may not remove, before the string is
// emptied, so key digits are not left in released memory.
void wipe(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(&s[0], s.size());
  s.clear();
}

lang::Array<unsigned char> toArray(const std::string& bytes) {
  lang::Array<unsigned char> a;
  a.resize(int(bytes.size()));
  // The copy is skipped for empty input, where there is nothing to copy.
  if (!bytes.empty()) std::memcpy(a.data(), bytes.data(), bytes.size());
  return a;
}

std::string fromArray(const lang::Array<unsigned char>& a) {
  return a.size() > 0 ? std::string(reinterpret_cast<const char*>(a.data()), size_t(a.size())) : std::string();
}

std::string readInput(const std::string& path) {
  const std::string bytes = readFile(path);
  // The cap keeps the ciphertext within a 32-bit int size: up to 16 bytes of PKCS#7 padding are
  // added to the plaintext.
  if (bytes.size() > size_t(INT32_MAX - 16)) throw ToolError(path + ": too large to encrypt (2 GB at most)");
  return bytes;
}

}  // namespace

lang::Array<unsigned char> loadKey(const KeySource& source) {
  const char* name = source.setting.c_str();
  io::Settings settings;
  // Where a bad value came from, for the error: the order of io::Settings.
  std::string origin;
  try {
    // Every source found is fed into the one io::Settings; origin is overwritten by each later
    // source found. It ends as the key file, else the environment, else the settings file, in the
    // order the usage text gives.
    if (!source.settings.empty()) {
      const std::string folder = settingsFolder(source.settings);
      settings.loadFiles(lang::String(folder.c_str()), lang::String());
      origin = "settings file " + joinPath(folder, io::Settings::FILE_NAME);
    }
    // Only the variable's presence is checked here, to label the origin; its value is never read
    // in this function.
    if (std::getenv(("ZU_" + upper(source.setting)).c_str())) origin = "environment variable ZU_" + upper(source.setting);
    if (!source.keyFile.empty()) {
      std::string digits = readFile(source.keyFile);
      std::string key = trimmed(digits);
      // The untrimmed copy is wiped at once, so only one plain copy of the digits stays in this
      // function.
      wipe(digits);
      // A zero byte would cut short the c_str() handed to setOverride, so such a file is refused
      // rather than giving a truncated key.
      if (key.find('\0') != std::string::npos) {
        wipe(key);
        throw ToolError(source.keyFile + ": holds a zero byte, not 64 hexadecimal digits");
      }
      settings.setOverride(name, lang::String(key.c_str()));
      wipe(key);
      origin = "key file " + source.keyFile;
    }
    // Throws a lang::Throwable when the value is missing or is not KEY_BYTES bytes of hexadecimal;
    // the catch below rewrites that into a ToolError.
    return settings.getHexBytes(name, KEY_BYTES);
  } catch (const lang::Throwable& e) {
    // The messages of io::Settings name the setting, never its value.
    std::string message = messageOf(e);
    // With no value anywhere, the message lists the three sources. With a bad value, it names
    // where the value came from.
    if (!settings.has(name))
      message += " (give --key-file, ZU_" + upper(source.setting) + " or --settings)";
    else if (!origin.empty())
      message += " (" + origin + ")";
    throw ToolError(message);
  }
}

void encryptFile(const lang::Array<unsigned char>& key, const std::string& input, const std::string& output) {
  // The whole input is read before writeFile replaces the output, so input and output may be the
  // same path.
  const lang::Array<unsigned char> plain = toArray(readInput(input));
  lang::Array<unsigned char> cipher;
  if (!encrypt(key, plain, cipher)) throw ToolError(input + ": encryption failed");
  writeFile(output, fromArray(cipher));
}

void decryptFile(const lang::Array<unsigned char>& key, const std::string& input, const std::string& output) {
  const lang::Array<unsigned char> cipher = toArray(readInput(input));
  lang::Array<unsigned char> plain;
  if (!decrypt(key, cipher, plain)) {
    // A ciphertext of impossible length is reported by its length reason alone. A plausible length
    // that fails is blamed on the key or the padding.
    const std::string reason = decryptFailureReason(cipher.size(), "key");
    if (!isCiphertextLength(cipher.size())) throw ToolError(input + ": " + reason);
    throw ToolError(input + ": does not decrypt under this key (" + reason + ")");
  }
  writeFile(output, fromArray(plain));
}

int cryptMain(int argc, const char* const* argv) {
  // Value options come first, then flag options.
  const CommandLine line(argc, argv, {"key-file", "settings"}, {"save-key", "help"});
  if (line.has("help")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  const std::vector<std::string>& args = line.positional();
  if (args.size() != 3 || (args[0] != "encrypt" && args[0] != "decrypt"))
    throw ToolError("expected encrypt or decrypt, an input and an output (see --help)");

  KeySource source;
  // The setting name also chooses the environment variable: save_key is read from ZU_SAVE_KEY.
  source.setting = line.has("save-key") ? "save_key" : "content_key";
  source.keyFile = line.value("key-file");
  source.settings = line.value("settings");
  // The key is loaded before any data file is read, so a key error leaves every file untouched.
  const lang::Array<unsigned char> key = loadKey(source);
  if (args[0] == "encrypt")
    encryptFile(key, args[1], args[2]);
  else
    decryptFile(key, args[1], args[2]);
  return 0;
}

}  // namespace tools
