// The body shared by the audio readers' fuzz targets: a header that reads, then reads
// of its sample data at positions and sizes the input picks. A bad file must end in
// the reader's documented exceptions (io::IOException for the stream and the mp3
// decoder, lang::Exception for a malformed wav header); anything else escaping, a
// read that reports more bytes than asked, or any memory fault is a finding.
#ifndef TESTS_FUZZ_AUDIOFUZZ_H
#define TESTS_FUZZ_AUDIOFUZZ_H

#include <audio/AudioReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace audiofuzz {

inline void readSound(const std::uint8_t* data, std::size_t size, io::FileFormat format) {
  if (size > (1u << 20)) return;
  io::ByteArrayInputStream in(data, int(size));
  lang::Ptr<audio::AudioReader> reader;
  try {
    reader = new audio::AudioReader(&in, format);
  } catch (const io::IOException&) {
    return;
  } catch (const lang::Exception&) {
    return;
  }
  const int total = reader->dataSize();
  // Sequential reads to the end (at most 256 KiB), then reads back and forth.
  std::vector<std::uint8_t> buffer(4096 + 64);
  const std::uint8_t guard = 0xA5;
  for (int pos = 0, reads = 0; reads < 64; ++reads) {
    buffer[4096] = guard;
    int got;
    try {
      got = reader->readData(buffer.data(), pos, 4096);
    } catch (const io::IOException&) {
      return;
    }
    if (got < 0 || got > 4096 || buffer[4096] != guard) std::abort();
    if (total >= 0 && pos + got > total) std::abort();
    if (got == 0) break;
    pos += got;
  }
  const int positions[] = {0, 1, 3, 1000, 100000, -1, total, total - 1, total / 2};
  for (int i = 0; i < 9; ++i) {
    const int ask = 1 + int(data[i % size]) * 7;
    try {
      const int got = reader->readData(buffer.data(), positions[i], ask < 4096 ? ask : 4096);
      if (got < 0 || got > 4096) std::abort();
    } catch (const io::IOException&) {
      return;
    }
  }
}

}  // namespace audiofuzz

#endif
