// Fixtures of the audio tests: a temporary folder, wav files written byte by byte,
// and the OpenAL Soft configuration that the tests run under.
#ifndef TESTS_AUDIO_AUDIOTESTSUPPORT_H
#define TESTS_AUDIO_AUDIOTESTSUPPORT_H

#include <lang/Exception.h>
#include <lang/String.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Messages.h"
#include "support/TempFolder.h"

namespace audiotest {

/// A fresh folder for a test's files, removed with them.
using TempDir = zutest::TempFolder;

using Bytes = std::vector<unsigned char>;

using zutest::failureOf;
using zutest::message;
using zutest::thrown;

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);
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

/// The wave file that OpenAL Soft writes for this test process. Every test process
/// runs OpenAL Soft with its wave-file backend only (set before the first OpenAL
/// call, by a static initialiser of the audio tests), so no test reaches a real
/// sound device.
const std::string& waveOutputPath();

}  // namespace audiotest

#endif
