#ifndef TESTS_SUPPORT_BYTEARRAYS_H
#define TESTS_SUPPORT_BYTEARRAYS_H

// Byte arrays (lang::Array<unsigned char>, as keys and ciphertexts are held) made from
// texts and hexadecimal digits, and back, for tests and benchmarks that handle keys.

#include <lang/Array.h>

#include <string>

namespace zutest {

/// The bytes of a text, one a character.
inline lang::Array<unsigned char> toBytes(const std::string& s) {
  lang::Array<unsigned char> bytes;
  for (char c : s) bytes.add((unsigned char)c);
  return bytes;
}

/// The bytes as a text ("" for none).
inline std::string toString(const lang::Array<unsigned char>& bytes) {
  return bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size())) : std::string();
}

/// The bytes of hexadecimal digits, two a byte (a key setting's 64 digits give a key's
/// 32 bytes); a last odd digit is left out.
inline lang::Array<unsigned char> hexBytes(const std::string& hex) {
  lang::Array<unsigned char> key;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) key.add((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
  return key;
}

/// The bytes as lower-case hexadecimal digits, two a byte.
inline std::string hexOf(const lang::Array<unsigned char>& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < bytes.size(); ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

}  // namespace zutest

#endif
