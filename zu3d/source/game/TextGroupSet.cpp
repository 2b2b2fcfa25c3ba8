#include <game/TextGroupSet.h>

#include "DataFile.h"

#include <io/DataCorruptedException.h>
#include <io/DataInputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace game {

namespace {

const char* const ALL = "ALL";

// The smallest string: its length alone.
const int MIN_STRING_BYTES = 2;

[[noreturn]] void languageError(const char* message, const lang::String& code) {
  lang::throwError(lang::Exception(lang::Format(message, code)));
}

// Reads the header byte and the locale block's stated length, checked against the bytes
// left; returns the length.
int readLocaleBlockLength(DataFile& file, io::DataInputStream& in) {
  in.readByte();
  return file.checkLength(in.readInt(), "locale block length");
}

}  // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : m_fileName(fileName) {}

TextGroupSet::~TextGroupSet() {}

void TextGroupSet::loadLocaleCodes() {
  DataFile file(m_fileName);
  io::DataInputStream in(&file);
  const int blockLength = readLocaleBlockLength(file, in);
  const int blockStart = file.available();

  const int count = file.checkCount(static_cast<signed char>(in.readChar()), MIN_STRING_BYTES, "language");
  lang::Array<lang::String> codes;
  for (int i = 0; i < count; ++i) codes.add(in.readUTF());

  // Loading a language skips the block by its stated length, so a length that differs
  // from the block would make every later load read from the wrong place.
  if (blockStart - file.available() != blockLength)
    lang::throwError(io::DataCorruptedException(lang::Format(
        "Locale block of {0} is {1} bytes long but states {2}", file.toString(), blockStart - file.available(),
        blockLength)));
  m_localeCodes = codes;
}

TextGroup* TextGroupSet::loadTextGroup(const lang::String& code) {
  if (code.compareTo(ALL) == 0) {
    // Every language is read before any is stored, so a failure leaves all as they were.
    lang::Array<lang::Ptr<TextGroup> > groups;
    for (int i = 0; i < m_localeCodes.size(); ++i) groups.add(readGroup(indexOf(m_localeCodes[i])));
    for (int i = 0; i < m_localeCodes.size(); ++i) m_groups[m_localeCodes[i]] = groups[i];
    // A code listed twice keeps the group of its last listing, and the one read for
    // its first listing goes with the local array: hand out the group that is kept.
    return groups.size() > 0 ? m_groups.get(m_localeCodes[0]).ptr() : nullptr;
  }
  const int index = indexOf(code);
  if (index < 0)
    languageError("Trying to load TextGroup for language not present in data file. Language: \"{0}\"", code);
  const lang::Ptr<TextGroup> group = readGroup(index);
  m_groups[code] = group;
  return group;
}

TextGroup* TextGroupSet::getTextGroup(const lang::String& code) const {
  if (TextGroup* group = m_groups.get(code)) return group;
  if (indexOf(code) < 0)
    languageError("Trying to get TextGroup for language not present in data file. Language: \"{0}\"", code);
  languageError("Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", code);
}

void TextGroupSet::releaseTextGroup(const lang::String& code) {
  if (code.compareTo(ALL) == 0) {
    m_groups.clear();
    return;
  }
  if (indexOf(code) < 0)
    languageError("Trying to release TextGroup for language not present in data file. Language: \"{0}\"", code);
  m_groups.remove(code);
}

int TextGroupSet::indexOf(const lang::String& code) const {
  for (int i = 0; i < m_localeCodes.size(); ++i)
    if (m_localeCodes[i].compareTo(code) == 0) return i;
  return -1;
}

lang::Ptr<TextGroup> TextGroupSet::readGroup(int index) const {
  DataFile file(m_fileName);
  io::DataInputStream in(&file);
  in.skip(readLocaleBlockLength(file, in));

  const int count = file.checkCount(in.readShort(), MIN_STRING_BYTES, "identifier");
  lang::Array<lang::String> ids;
  for (int i = 0; i < count; ++i) ids.add(in.readUTF());

  // Language i starts 4 * (i + 1) + word i bytes after the start of the offset table.
  in.skip(file.checkLength(4 * index, "offset table position"));
  const int offset = in.readInt();
  in.skip(file.checkLength(offset, "text offset"));

  file.checkCount(count, MIN_STRING_BYTES, "text");
  lang::Ptr<TextGroup> group = new TextGroup;
  for (int i = 0; i < count; ++i) group->set(ids[i], in.readUTF());
  return group;
}

}  // namespace game
