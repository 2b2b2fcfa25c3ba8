// Writers of small wave files for tests and benchmarks, in memory: the RIFF header, its
// chunks, and PCM samples. They write what they are given; a test that needs a broken
// file assembles it from the pieces (a wrong length, a missing chunk).
#ifndef TESTS_SUPPORT_SOUNDWRITERS_H
#define TESTS_SUPPORT_SOUNDWRITERS_H

#include "ImageWriters.h"

#include <cstdint>
#include <vector>

namespace zutest {

/// A chunk: four-character id, stated length, then the body as given (no pad byte).
void putChunk(Bytes& b, const char* id, std::uint32_t length, const Bytes& body);
/// The 16 PCM fields of a "fmt " chunk body, byte rate and block align derived.
Bytes fmtBody(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits);
/// "RIFF", a RIFF length (not checked by the reader) and "WAVE".
Bytes riffHeader();
/// A canonical file: RIFF header, "fmt " and "data" with the given sample bytes.
Bytes wavFile(unsigned channels, std::uint32_t rate, unsigned bits, const Bytes& data);
/// Signed 16-bit samples in little-endian bytes.
Bytes pcm16(const std::vector<int>& samples);
std::vector<int> samples16(const Bytes& bytes);

}  // namespace zutest

#endif
