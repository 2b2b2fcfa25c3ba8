// Fixtures of the audio tests: a temporary folder, the sample sound files, wav files
// written byte by byte (support/SoundWriters.h), and the OpenAL Soft configuration
// that the tests run under.
#ifndef TESTS_AUDIO_AUDIOTESTSUPPORT_H
#define TESTS_AUDIO_AUDIOTESTSUPPORT_H

#include <lang/Exception.h>
#include <lang/String.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Messages.h"
#include "support/SoundWriters.h"
#include "support/TempFolder.h"

namespace audiotest {

/// A fresh folder for a test's files, removed with them.
using TempDir = zutest::TempFolder;

using Bytes = std::vector<unsigned char>;

using zutest::failureOf;
using zutest::message;
using zutest::thrown;

/// The tests' sample sound files (tests/data/audio).
std::string dataDir();

/// zutest::writeFile and zutest::readFile over bytes.
void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// Wave files: support/SoundWriters.h.
using zutest::fmtBody;
using zutest::pcm16;
using zutest::putChunk;
using zutest::riffHeader;
using zutest::samples16;
using zutest::wavFile;

/// The wave file that OpenAL Soft writes for this test process. Every test process
/// runs OpenAL Soft with its wave-file backend only (set before the first OpenAL
/// call, by a static initialiser of the audio tests), so no test reaches a real
/// sound device.
const std::string& waveOutputPath();

}  // namespace audiotest

#endif
