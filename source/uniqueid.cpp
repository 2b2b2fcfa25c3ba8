// The install identifier lives in the documents folder, made once at the first launch
// from the system's random source. Its form is that of a phone's device identifier:
// 40 lower-case hexadecimal digits.
#include <uniqueid.h>

#include "AtomicWrite.h"

#include <io/AppDataOutputStream.h>
#include <io/PathName.h>
#include <lang/Exception.h>

#include <cstdio>
#include <string>

namespace {

const char* const ID_FILE = "install_id";
const int ID_DIGITS = 40;

std::string documentsPath(const char* name) {
  const lang::String& root = io::AppDataOutputStream::m_rootPath;
  if (root.length() == 0) return name;
  const io::PathName joined(root, lang::String(name));
  return joined.m_path;
}

bool isIdentifier(const std::string& text) {
  if (int(text.size()) != ID_DIGITS) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string readFile(const std::string& path) {
  std::string text;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return text;
  char buf[64];
  const size_t n = std::fread(buf, 1, sizeof buf, fp);
  std::fclose(fp);
  text.assign(buf, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string newIdentifier() {
  unsigned char bytes[ID_DIGITS / 2];
  FILE* fp = std::fopen("/dev/urandom", "rb");
  if (!fp) return std::string();
  const size_t n = std::fread(bytes, 1, sizeof bytes, fp);
  std::fclose(fp);
  if (n != sizeof bytes) return std::string();
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The identifier as the shell keeps it. LEAD: when the shell offers its own device
// identifier, this function is the one place to wire it to.
std::string installIdentifier() {
  const std::string path = documentsPath(ID_FILE);
  std::string id = readFile(path);
  if (isIdentifier(id)) return id;
  id = newIdentifier();
  if (id.empty()) return id;
  try {
    writeFileAtomically(lang::String(path.c_str()), id.data(), int(id.size()));
  } catch (const lang::Exception&) {
    // Not kept: this launch still uses it, the next one makes another, and the
    // saved tables stay readable through the save key.
  }
  return id;
}

}  // namespace

lang::String getUniqueID() { return lang::String(installIdentifier().c_str()); }
