// Writing wave files byte by byte.
#include "SoundWriters.h"

namespace zutest {

void putChunk(Bytes& b, const char* id, std::uint32_t length, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  append32(b, length);
  b.insert(b.end(), body.begin(), body.end());
}

// Byte rate and block align come from the other fields: 44100 Hz, 2 channels and 16 bits give
// 176400 and 4.
Bytes fmtBody(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits) {
  Bytes b;
  append16(b, format);
  append16(b, channels);
  append32(b, rate);
  append32(b, rate * channels * bits / 8);
  append16(b, channels * bits / 8);
  append16(b, bits);
  return b;
}

Bytes riffHeader() {
  Bytes b{'R', 'I', 'F', 'F'};
  append32(b, 0);
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  return b;
}

Bytes wavFile(unsigned channels, std::uint32_t rate, unsigned bits, const Bytes& data) {
  Bytes b = riffHeader();
  // Format 1 marks PCM, and the fmt body is 16 bytes.
  putChunk(b, "fmt ", 16, fmtBody(1, channels, rate, bits));
  putChunk(b, "data", std::uint32_t(data.size()), data);
  return b;
}

Bytes pcm16(const std::vector<int>& samples) {
  Bytes b;
  // Masking keeps the low 16 bits, so -1 is stored as ff ff.
  for (int s : samples) append16(b, unsigned(s) & 0xffff);
  return b;
}

std::vector<int> samples16(const Bytes& bytes) {
  std::vector<int> s;
  // Each pair of bytes goes back through short, so ff ff reads as -1; an odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(short(bytes[i] | bytes[i + 1] << 8));
  return s;
}

}  // namespace zutest
