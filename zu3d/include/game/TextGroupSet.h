#ifndef GAME_TEXTGROUPSET_H
#define GAME_TEXTGROUPSET_H

#include <game/TextGroup.h>
#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace game {

/// One localisation file: the language codes it lists, and the languages loaded from
/// it on request. "ALL" in place of a code means every listed language. Main thread
/// only.
///
/// Localisation file, big-endian; a string is a signed 16-bit byte length and that many
/// bytes of UTF-8:
///   header byte          8-bit, not used
///   locale block length  int32, the bytes of the next two fields
///   language count N     int8, then N code strings (language i is the i-th)
///   identifier count M   int16, then M identifier strings
///   offset table         N int32 words: word i is the distance from the end of word i
///                        to the first text of language i
///   texts                per language, M strings in the order of the identifiers
///
/// Every file error is an io::IOException naming the file: "Failed to open {0}",
/// "Unexpected end of file in {0}." (also for a count, length or offset that reaches
/// past the end), "Invalid UTF-8 data in {0}."; io::DataCorruptedException for a
/// negative count, length or offset and for a locale block whose length is not the
/// length stated. A load that fails changes nothing.
class TextGroupSet : public lang::Object {
 public:
  /// Keeps the file name; reads nothing.
  explicit TextGroupSet(const lang::String& fileName);
  ~TextGroupSet() override;

  /// Reads the file's language codes, replacing those read before.
  void loadLocaleCodes();

  /// Reads the texts of the listed language code (the first listing counts), or of
  /// every listed language for "ALL", replacing any group loaded before for the code;
  /// holders of a replaced group keep it. Returns the group, borrowed (for "ALL" the
  /// first listed language's, null when none is listed). The file is read again on
  /// every load. A code that is not listed throws lang::Exception "Trying to load
  /// TextGroup for language not present in data file. Language: "{0}"". With "ALL",
  /// nothing is stored unless every language loads.
  TextGroup* loadTextGroup(const lang::String& code);

  /// The loaded group of the code, borrowed. Throws lang::Exception "Trying to get
  /// TextGroup for language not present in data file. Language: "{0}"" for a code
  /// that is not listed and "Trying to get TextGroup for language which is not loaded.
  /// Language: "{0}"" for a listed one that is not loaded. "ALL" means nothing here.
  TextGroup* getTextGroup(const lang::String& code) const;

  /// Drops the group of the code, or every group for "ALL". Releasing a listed code
  /// that is not loaded does nothing; a code that is not listed throws lang::Exception
  /// "Trying to release TextGroup for language not present in data file. Language:
  /// "{0}"".
  void releaseTextGroup(const lang::String& code);

  /// The language codes read by loadLocaleCodes, in file order (a code may repeat).
  const lang::Array<lang::String>& getLocaleCodes() const { return m_localeCodes; }

 private:
  lang::Array<lang::String> m_localeCodes;                         // in file order
  lang::Hashtable<lang::String, lang::Ptr<TextGroup> > m_groups;  // loaded languages by code
  lang::String m_fileName;                                         // read again on every load

  /// The index of the code's first listing, or -1.
  int indexOf(const lang::String& code) const;
  /// Reads the texts of language index from the file into a new group.
  lang::Ptr<TextGroup> readGroup(int index) const;

  TextGroupSet(const TextGroupSet&) = delete;
  TextGroupSet& operator=(const TextGroupSet&) = delete;
};

}  // namespace game

#endif
