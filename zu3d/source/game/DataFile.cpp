/*
 * Reads a data file whole into the byte stream it derives from. Loaders then check each count or
 * length they read against the bytes still unread. Names found inside the file are resolved
 * against the file's folder, and a name that could climb out of that folder is refused.
 */
#include "DataFile.h"

#include <io/DataCorruptedException.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/Format.h>

#include <memory>

namespace game {

DataFile::DataFile(const lang::String& path) : m_path(path) {
  io::FileInputStream in(path);
  int size = 0;
  const std::unique_ptr<char[]> bytes = io::readWhole(&in, &size);
  reset(bytes.get(), size);
}

DataFile::~DataFile() {}

int DataFile::checkCount(int count, int recordBytes, const char* what) const {
  if (count < 0) lang::throwError(io::DataCorruptedException(lang::Format("Negative {1} count {2} in {0}", m_path, what, count)));
  // 64-bit: a count near the int limit times the record size must not wrap.
  if (static_cast<long long>(count) * recordBytes > available())
    lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", m_path)));
  return count;
}

int DataFile::checkLength(int n, const char* what) const {
  if (n < 0) lang::throwError(io::DataCorruptedException(lang::Format("Negative {1} {2} in {0}", m_path, what, n)));
  if (n > available()) lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", m_path)));
  return n;
}

lang::String DataFile::siblingPath(const lang::String& name) const {
  // The name is checked before it is joined, so a refused name never becomes a path.
  if (leavesFolder(name))
    lang::throwError(io::DataCorruptedException(
        lang::Format("Image name \"{1}\" in {0} leaves the data directory", m_path, name)));
  const io::PathName folder = io::PathName(m_path).parent();
  return lang::String(io::PathName(lang::String(folder.m_path), name).m_path);
}

bool leavesFolder(const lang::String& name) {
  const char* s = name.data();
  const int n = name.length();
  // A leading separator makes the name absolute.
  if (n > 0 && (s[0] == '/' || s[0] == '\\')) return true;
  // The loop runs while begin <= n, so the part after the last separator is checked too. For
  // example, "a/.." finds ".." at begin 2, but "..x" is three characters long and passes.
  for (int begin = 0; begin <= n;) {
    int end = begin;
    while (end < n && s[end] != '/' && s[end] != '\\') ++end;
    if (end - begin == 2 && s[begin] == '.' && s[begin + 1] == '.') return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace game
