/*
 * Maps a file name to a FileFormat by its last three characters, compared without regard to case.
 */
#include <io/FileFormat.h>

#include <cctype>
#include <cstring>

namespace io {

FileFormat guessFileFormat(const lang::String& name) {
  const int len = name.length();
  // A name needs at least five characters, so "a.bmp" matches. The dot is never checked, so
  // "abbmp" also gives the bmp format.
  if (len <= 4) return FILEFORMAT_UNKNOWN;
  char ext[4];
  name.getChars(len - 3, len, ext);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  ext[3] = 0;

  // In the order of the values, from FILEFORMAT_BMP on.
  static const char SUFFIXES[][4] = {"bmp", "tga", "jpg", "dds", "psd", "png", "pcx", "pnm",
                                     "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};
  for (int i = 0; i < int(sizeof(SUFFIXES) / sizeof(SUFFIXES[0])); ++i)
    if (std::memcmp(ext, SUFFIXES[i], 3) == 0) return FileFormat(i + 1);
  return FILEFORMAT_UNKNOWN;
}

}  // namespace io
