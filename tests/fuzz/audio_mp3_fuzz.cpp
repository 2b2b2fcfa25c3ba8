// Fuzz target of audio::AudioReader on mp3 files, decoded through libmpg123.

#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  audiofuzz::readSound(data, size, io::FILEFORMAT_MP3);
  return 0;
}
