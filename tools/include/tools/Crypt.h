// Encrypting and decrypting the game's data files with a key taken from the settings.
#ifndef TOOLS_CRYPT_H
#define TOOLS_CRYPT_H

#include <lang/Array.h>

#include <string>

namespace tools {

/// Where a key comes from. The key is the setting `setting` (64 hexadecimal digits);
/// the first of these sources that has it wins:
///  1. keyFile: a file holding the digits (white space around them is ignored);
///  2. the environment variable "ZU_" plus the setting's name in upper case;
///  3. settings: the settings file "zu.settings", or a folder holding it.
/// There is deliberately no way to give the digits themselves as an argument: other
/// users of the machine can read a process's arguments.
struct KeySource {
  std::string setting = "content_key";  // or "save_key"
  std::string keyFile;                  // empty: none
  std::string settings;                 // empty: none
};

/// The 32 key bytes, read through io::Settings. Throws ToolError naming the setting
/// and the file it came from (never the value) when no source has the key, a file
/// cannot be read, or the value is not 64 hexadecimal digits.
lang::Array<unsigned char> loadKey(const KeySource& source);

/// Encrypts (decrypts) the file input into the file output, which is replaced whole
/// (tools::writeFile); input and output may be the same file. Throws ToolError naming
/// the file when it cannot be read or written, and for decryption when the file is not
/// ciphertext under this key (wrong length or padding; no output is written then).
void encryptFile(const lang::Array<unsigned char>& key, const std::string& input, const std::string& output);
void decryptFile(const lang::Array<unsigned char>& key, const std::string& input, const std::string& output);

/// The tool zu-crypt: its arguments without the program name's handling (argv[0] is
/// skipped). Returns the exit status; errors are thrown as ToolError.
int cryptMain(int argc, const char* const* argv);

}  // namespace tools

#endif
