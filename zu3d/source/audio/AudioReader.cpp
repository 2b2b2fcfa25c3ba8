// Sound file readers: the RIFF/WAVE header, raw sample data, and mp3 through the feed
// interface of libmpg123. Headers are read once; sample data is read on demand by
// byte position, so one reader serves every playing instance of its clip.
#include <audio/AudioReader.h>

#include <io/IOException.h>
#include <io/InputStream.h>
#include <io/LittleEndian.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <mpg123.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace audio {

namespace {

const int FORMAT_RAW = 0;
const int FORMAT_WAV = 13;
const int FORMAT_MP3 = 14;

// Bytes handed to the mp3 decoder per feed. The buffer lives on the stack: data is
// read on the output's refill thread, which must not use the shared scratch arena.
const int MP3_FEED_BYTES = 2048;

// Sample frames at the start of an mp3 that are reached by decoding from the start
// instead of by the decoder's seek. A seek into the first few MPEG frames lands
// wrongly on some files (the decoder cannot prepare the frames before the first
// one, and the encoder's tag frame and delay sit there); four frames of the largest
// size cover that.
const int MP3_RESTART_FRAMES = 4 * 1152;

// Throws io::IOException with the stream's name as {0}.
[[noreturn]] void throwStreamError(const char* text, io::InputStream* in) {
  lang::throwError(io::IOException(lang::Format(text, in->toString())));
}

// Lets a half-built decoder go again when the header cannot be read, so that a
// failed constructor leaves neither a handle nor a count on the decoder library.
class Mp3SetupGuard {
 public:
  explicit Mp3SetupGuard(void (*release)(AudioReader*), AudioReader* reader)
      : m_release(release), m_reader(reader) {}
  ~Mp3SetupGuard() {
    if (m_reader) m_release(m_reader);
  }
  void dismiss() { m_reader = nullptr; }

 private:
  void (*m_release)(AudioReader*);
  AudioReader* m_reader;
};

}  // namespace

int AudioReader::sm_refCount = 0;

AudioReader::AudioReader(io::InputStream* in, io::FileFormat format)
    : m_in(in),
      m_fileFormat(int(format)),
      m_audioFormat(0),
      m_channels(0),
      m_sampleRate(0),
      m_byteRate(0),
      m_blockAlign(0),
      m_bitsPerSample(0),
      m_dataSize(0),
      m_dataOffset(0),
      m_mpg(nullptr) {
  reset(in, format, AudioConfiguration());
}

AudioReader::~AudioReader() {
  deinit_mp3();
}

void AudioReader::reset(io::InputStream* in, io::FileFormat format,
                        const AudioConfiguration& config) {
  deinit_mp3();
  m_in = in;
  m_fileFormat = int(format);
  m_audioFormat = 0;
  m_channels = 0;
  m_sampleRate = 0;
  m_byteRate = 0;
  m_blockAlign = 0;
  m_bitsPerSample = 0;
  m_dataSize = 0;
  m_dataOffset = 0;

  switch (m_fileFormat) {
    case FORMAT_WAV:
      readHeader_wav();
      break;
    case FORMAT_MP3: {
      init_mp3();
      Mp3SetupGuard guard([](AudioReader* r) { r->deinit_mp3(); }, this);
      readHeader_mp3();
      guard.dismiss();
      break;
    }
    case FORMAT_RAW:
      readHeader_raw(config);
      break;
    default:
      throwUnsupported();
  }
}

int AudioReader::readData(void* buffer, int pos, int bytes) {
  switch (m_fileFormat) {
    case FORMAT_WAV:
      return readData_wav(buffer, pos, bytes);
    case FORMAT_MP3:
      return readData_mp3(buffer, pos, bytes);
    default:
      throwUnsupported();
  }
}

void AudioReader::throwUnsupported() const {
  throwStreamError("Unsupported audio file format while reading {0}", m_in);
}

void AudioReader::readFully(io::InputStream* in, void* buffer, int bytes) {
  const int n = in->read(buffer, bytes);
  if (n != bytes) {
    lang::throwError(io::IOException(
        lang::Format("Failed to read {0} bytes from {1}", bytes, in->toString())));
  }
}

unsigned AudioReader::getUInt16LE(const void* buffer, int offset) { return io::getUInt16LE(buffer, offset); }

unsigned AudioReader::getUInt32LE(const void* buffer, int offset) { return io::getUInt32LE(buffer, offset); }

// ---------------------------------------------------------------------------------
// RIFF/WAVE and raw data
// ---------------------------------------------------------------------------------

namespace {

// Passes over a chunk body of a stated length. Lengths are unsigned 32-bit and may
// claim more than the file holds; such a chunk simply runs to the end of the stream.
void skipChunk(io::InputStream* in, unsigned length) {
  const int left = in->available();
  const int n = length < unsigned(left) ? int(length) : left;
  if (n > 0 && in->skip(n) != n) {
    lang::throwError(
        io::IOException(lang::Format("Failed to read {0} bytes from {1}", n, in->toString())));
  }
}

// A 32-bit field of the file, kept within the int range of the accessors.
int toInt(unsigned value) {
  return value > unsigned(INT_MAX) ? INT_MAX : int(value);
}

}  // namespace

void AudioReader::readHeader_wav() {
  const int total = m_in->available();

  unsigned char header[16];
  readFully(m_in, header, 12);
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    lang::throwError(
        lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));
  }

  bool fmtSeen = false;
  while (m_in->available() > 0) {
    readFully(m_in, header, 8);
    const unsigned length = getUInt32LE(header, 4);

    if (std::memcmp(header, "fmt ", 4) == 0) {
      // Exactly the sixteen bytes of the PCM fields are read; a shorter chunk cannot
      // hold them and fails like a short read of them, a longer one has extension
      // bytes that PCM does not use.
      if (length < 16) {
        lang::throwError(io::IOException(
            lang::Format("Failed to read {0} bytes from {1}", 16, m_in->toString())));
      }
      readFully(m_in, header, 16);
      m_audioFormat = int(getUInt16LE(header, 0));
      if (m_audioFormat != 1) {
        lang::throwError(lang::Exception(lang::Format(
            "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", m_audioFormat)));
      }
      m_channels = int(getUInt16LE(header, 2));
      m_sampleRate = toInt(getUInt32LE(header, 4));
      m_byteRate = toInt(getUInt32LE(header, 8));
      m_blockAlign = int(getUInt16LE(header, 12));
      m_bitsPerSample = int(getUInt16LE(header, 14));
      skipChunk(m_in, length - 16);
      fmtSeen = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!fmtSeen) {
        lang::throwError(
            lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
      }
      const int present = m_in->available();
      m_dataOffset = total - present;
      // The stated length may exceed the file (a cut download, or a writer that
      // never came back to fill it in): play what is there, in whole frames, so a
      // read never ends inside a sample.
      unsigned size = length < unsigned(present) ? length : unsigned(present);
      if (m_blockAlign > 0) size -= size % unsigned(m_blockAlign);
      m_dataSize = int(size);
      return;
    } else {
      // No pad byte is skipped after a chunk of odd length: the next header is read
      // directly behind the stated length.
      skipChunk(m_in, length);
    }
  }
}

void AudioReader::readHeader_raw(const AudioConfiguration& config) {
  m_audioFormat = 1;
  m_channels = config.channels;
  m_bitsPerSample = config.bitsPerSample;
  m_sampleRate = config.samplesPerSecond;
  m_blockAlign = int(std::int64_t(config.channels) * config.bitsPerSample / 8);
  const std::int64_t byteRate = std::int64_t(config.samplesPerSecond) * m_blockAlign;
  m_byteRate = byteRate > INT_MAX ? INT_MAX : byteRate < INT_MIN ? INT_MIN : int(byteRate);
  m_dataSize = m_in->available();
  m_dataOffset = 0;
  m_fileFormat = FORMAT_WAV;
}

int AudioReader::readData_wav(void* buffer, int pos, int bytes) {
  if (pos < 0 || bytes <= 0 || pos >= m_dataSize) return 0;
  if (bytes > m_dataSize - pos) bytes = m_dataSize - pos;
  // m_dataOffset + m_dataSize never exceeds the stream's length, an int.
  if (!m_in->seek(m_dataOffset + pos, io::InputStream::SEEKMODE_BEGIN)) return 0;
  const int n = m_in->read(buffer, bytes);
  return n > 0 ? n : 0;
}

// ---------------------------------------------------------------------------------
// mp3
// ---------------------------------------------------------------------------------

void AudioReader::init_mp3() {
  if (++sm_refCount == 1 && mpg123_init() != MPG123_OK) {
    --sm_refCount;
    throwStreamError("Failed to initialize MPG123 while reading {0}", m_in);
  }
  int error = MPG123_OK;
  m_mpg = mpg123_new(nullptr, &error);
  if (!m_mpg || error != MPG123_OK) {
    if (!m_mpg) {
      // No handle to let go: give back the library reference alone.
      if (--sm_refCount == 0) mpg123_exit();
    } else {
      deinit_mp3();
    }
    throwStreamError("Failed to allocate MPG123 while reading {0}", m_in);
  }
  // The decoder reports its troubles through its results, which end a header read
  // with the reader's exceptions and a data read short; it prints nothing (a seek into
  // the middle of a frame would otherwise print a line for each frame it drops).
  if (mpg123_param(m_mpg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.) != MPG123_OK ||
      mpg123_open_feed(m_mpg) != MPG123_OK) {
    deinit_mp3();
    throwStreamError("Failed to open MPG123 feed while reading {0}", m_in);
  }
}

void AudioReader::readHeader_mp3() {
  unsigned char in[MP3_FEED_BYTES];
  for (;;) {
    const int n = m_in->read(in, MP3_FEED_BYTES);
    size_t done = 0;
    // At the end of the stream the decoder gets one last call without input, which
    // reports the format when the data already fed holds a whole frame; a stream that
    // never yields one ends the search with an error instead of waiting forever.
    const int result = n > 0 ? mpg123_decode(m_mpg, in, size_t(n), nullptr, 0, &done)
                             : mpg123_decode(m_mpg, nullptr, 0, nullptr, 0, &done);
    if (result == MPG123_NEW_FORMAT) break;
    if (result != MPG123_NEED_MORE || n <= 0) {
      throwStreamError("Failed to read MP3 header while reading {0}", m_in);
    }
  }

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(m_mpg, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      rate > INT_MAX || channels < 1 || channels > 2) {
    throwStreamError("Failed to read MP3 header while reading {0}", m_in);
  }
  m_sampleRate = int(rate);
  m_channels = channels;
  if ((encoding & MPG123_ENC_8) == MPG123_ENC_8) {
    m_bitsPerSample = 8;
  } else if (encoding & MPG123_ENC_16) {
    m_bitsPerSample = 16;
  } else if (encoding & MPG123_ENC_32) {
    m_bitsPerSample = 32;
  } else {
    throwStreamError("Invalid bits per sample while reading {0}", m_in);
  }
  m_dataSize = -1;
}

void AudioReader::deinit_mp3() {
  if (!m_mpg) return;
  mpg123_delete(m_mpg);
  m_mpg = nullptr;
  if (--sm_refCount == 0) mpg123_exit();
}

// Starts decoding over from the start of the stream and decodes and drops skip bytes:
// the same state as a reader that has just read its header and then that many
// bytes. False when the stream or the decoder fails on the way.
bool AudioReader::restart_mp3(int skip) {
  if (mpg123_open_feed(m_mpg) != MPG123_OK ||
      !m_in->seek(0, io::InputStream::SEEKMODE_BEGIN)) {
    return false;
  }
  unsigned char in[MP3_FEED_BYTES];
  for (;;) {
    const int n = m_in->read(in, MP3_FEED_BYTES);
    if (n <= 0) return false;
    size_t done = 0;
    // The decoder announces the format again only when it differs from before.
    const int result = mpg123_decode(m_mpg, in, size_t(n), nullptr, 0, &done);
    if (result == MPG123_NEW_FORMAT || result == MPG123_OK) break;
    if (result != MPG123_NEED_MORE) return false;
  }
  unsigned char dropped[MP3_FEED_BYTES];
  while (skip > 0) {
    const int n = decode_mp3(dropped, skip < MP3_FEED_BYTES ? skip : MP3_FEED_BYTES);
    if (n <= 0) return false;
    skip -= n;
  }
  return true;
}

int AudioReader::readData_mp3(void* buffer, int pos, int bytes) {
  if (pos < 0 || bytes <= 0 || !m_mpg) return 0;
  const int frameBytes = m_channels * (m_bitsPerSample / 8);
  if (frameBytes <= 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  unsigned char in[MP3_FEED_BYTES];
  const off_t frame = pos / frameBytes;
  if (frame != mpg123_tell(m_mpg)) {
    if (frame < MP3_RESTART_FRAMES) {
      if (!restart_mp3(int(frame) * frameBytes)) return 0;
    } else {
      // The decoder prepares the seek and says from which input offset it wants
      // the file next; it then skips to the exact sample itself while decoding.
      // Its result is where it stands now, not necessarily the target: only a
      // request for more input is answered with input. Each such answer consumes
      // the stream, so the loop ends at its end at the latest.
      off_t inputOffset = 0;
      for (;;) {
        const off_t result = mpg123_feedseek(m_mpg, frame, SEEK_SET, &inputOffset);
        if (result >= 0) break;
        if (result != MPG123_NEED_MORE) return 0;
        const int n = m_in->read(in, MP3_FEED_BYTES);
        if (n <= 0 || mpg123_feed(m_mpg, in, size_t(n)) != MPG123_OK) return 0;
      }
      if (inputOffset < 0 || inputOffset > INT_MAX ||
          !m_in->seek(int(inputOffset), io::InputStream::SEEKMODE_BEGIN)) {
        return 0;
      }
    }
  }

  return decode_mp3(out, bytes);
}

// Decodes up to bytes bytes at the decoder's position, feeding it from the stream.
int AudioReader::decode_mp3(unsigned char* out, int bytes) {
  unsigned char in[MP3_FEED_BYTES];
  size_t done = 0;
  int result = mpg123_decode(m_mpg, nullptr, 0, out, size_t(bytes), &done);
  int total = int(done);
  while (result == MPG123_NEED_MORE && total < bytes) {
    const int n = m_in->read(in, MP3_FEED_BYTES);
    if (n <= 0) break;
    done = 0;
    result = mpg123_decode(m_mpg, in, size_t(n), out + total, size_t(bytes - total), &done);
    total += int(done);
  }
  return total;
}

}  // namespace audio
