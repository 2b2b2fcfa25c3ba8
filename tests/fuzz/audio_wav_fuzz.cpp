// Fuzz target of audio::AudioReader on RIFF/WAVE files.

#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  audiofuzz::readSound(data, size, io::FILEFORMAT_WAV);
  return 0;
}
