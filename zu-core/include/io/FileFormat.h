#ifndef IO_FILEFORMAT_H
#define IO_FILEFORMAT_H

#include <lang/String.h>

namespace io {

/// File kinds known by the last three characters of a name. Which kinds can be read
/// is up to the readers.
enum FileFormat {
  FILEFORMAT_UNKNOWN = 0,
  FILEFORMAT_BMP = 1,
  FILEFORMAT_TGA = 2,
  FILEFORMAT_JPG = 3,
  FILEFORMAT_DDS = 4,
  FILEFORMAT_PSD = 5,
  FILEFORMAT_PNG = 6,
  FILEFORMAT_PCX = 7,
  FILEFORMAT_PNM = 8,
  FILEFORMAT_GIF = 9,
  FILEFORMAT_TIF = 10,
  FILEFORMAT_NTX = 11,  // the engine's own texture format
  FILEFORMAT_PVR = 12,
  FILEFORMAT_WAV = 13,
  FILEFORMAT_MP3 = 14,
  FILEFORMAT_HGR = 15,  // scene file
};

/// The kind whose suffix equals the name's last three bytes, compared without regard
/// to case; no dot is needed before them. A name of 4 bytes or fewer, or an unknown
/// suffix, gives FILEFORMAT_UNKNOWN. Never fails.
FileFormat guessFileFormat(const lang::String& name);

}  // namespace io

#endif
