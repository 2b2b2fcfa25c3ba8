// The wav, raw and mp3 readers and the clips over them.
#include "AudioTestSupport.h"

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace audiotest;

namespace {

// These are the format codes with which the tests build wav and mp3 readers; code 0 gives the raw
// reader, and the codes tried in OtherFormatsAreRefusedWithTheStreamName are refused.
const io::FileFormat WAV = io::FileFormat(13);
const io::FileFormat MP3 = io::FileFormat(14);

// A reader over its own copy of the bytes.
struct ReaderOver {
  // in is declared before reader, so the stream exists before the reader is built over it. Members
  // are destroyed in reverse order, so the reader is released before the stream.
  io::ByteArrayInputStream in;
  lang::Ptr<audio::AudioReader> reader;
  ReaderOver(const Bytes& bytes, io::FileFormat format) : in(bytes.data(), int(bytes.size())) {
    reader = new audio::AudioReader(&in, format);
  }
  Bytes read(int pos, int bytes) {
    // The buffer is filled with 0xee and has 16 bytes more than asked for, and a negative request
    // is sized as 0. Only the first n bytes are kept afterwards, so whatever lies past the
    // reader's count never reaches a comparison.
    Bytes out(size_t(std::max(bytes, 0)) + 16, 0xee);
    const int n = reader->readData(out.data(), pos, bytes);
    // readData may return 0 but never a negative count, even for a negative position or size. The
    // resize that follows relies on this.
    EXPECT_GE(n, 0);
    out.resize(size_t(n));
    return out;
  }
};

// Each byte is (i*7+3) mod 256: 3, 10, 17 and so on. Neighbouring bytes differ, so a read from the
// wrong offset shows as a mismatch. rampData(n) is also a prefix of rampData(m) for m > n, which
// later checks rely on.
Bytes rampData(int bytes) {
  Bytes b;
  for (int i = 0; i < bytes; ++i) b.push_back((i * 7 + 3) & 0xff);
  return b;
}

}  // namespace

// The reference file: a LIST chunk of odd length (no pad byte follows it), then
// "fmt " and 32 bytes of 16-bit stereo data. Offsets: LIST 12, fmt 23, data 47, first
// sample byte 55.
Bytes referenceWav() {
  // riffHeader takes bytes 0-11. LIST's 8-byte header and 3-byte body end at 23. fmt's header and
  // 16-byte body end at 47. data's header ends at 55, where the samples start.
  Bytes b = riffHeader();
  putChunk(b, "LIST", 3, {'a', 'b', 'c'});
  putChunk(b, "fmt ", 16, fmtBody(1, 2, 44100, 16));
  putChunk(b, "data", 32, rampData(32));
  return b;
}

TEST(WavReaderTest, ReadsFieldsAndDataBehindAnOddChunk) {
  ReaderOver r(referenceWav(), WAV);
  EXPECT_EQ(r.reader->audioFormat(), 1);
  EXPECT_EQ(r.reader->channels(), 2);
  EXPECT_EQ(r.reader->sampleRate(), 44100);
  // byteRate is the rate times blockAlign, and blockAlign is 2 channels times 2 bytes: 44100*4.
  EXPECT_EQ(r.reader->byteRate(), 44100 * 4);
  EXPECT_EQ(r.reader->blockAlign(), 4);
  EXPECT_EQ(r.reader->bitsPerSample(), 16);
  EXPECT_EQ(r.reader->dataSize(), 32);
  EXPECT_EQ(r.read(0, 32), rampData(32));
}

TEST(WavReaderTest, ServesAnyRangeAndCutsAtTheEnd) {
  ReaderOver r(referenceWav(), WAV);
  const Bytes all = rampData(32);
  struct Case {
    // expectedBytes is what is left of the 32 data bytes from pos, capped at bytes. For example,
    // pos 4 with 100 bytes gives 28, and pos 30 gives 2. Positions at or past the end, negative
    // positions and zero or negative sizes give 0.
    int pos, bytes, expectedBytes;
  } cases[] = {
      {0, 8, 8}, {12, 8, 8}, {4, 100, 28}, {28, 4, 4}, {30, 10, 2},
      {32, 4, 0}, {33, 4, 0}, {-4, 8, 0}, {0, 0, 0}, {0, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " bytes " << c.bytes);
    const Bytes got = r.read(c.pos, c.bytes);
    ASSERT_EQ(int(got.size()), c.expectedBytes);
    if (c.expectedBytes > 0) {
      // Compared only when bytes were expected, so a negative pos is never used as an offset into
      // all.
      EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + c.pos));
    }
  }
}

// Cutting the reference file after every byte: each cut either fails with the read
// error of the field it falls into, or loads with what is there.
TEST(WavReaderTest, FileCutAtEveryByte) {
  const Bytes full = referenceWav();
  for (size_t len = 0; len <= full.size(); ++len) {
    SCOPED_TRACE(testing::Message() << "cut at " << len);
    const Bytes cut(full.begin(), full.begin() + long(len));
    // The expected error follows from the offsets above. Under 12 bytes, the header read fails.
    // Cuts at 13-19, 24-30 and 48-54 split an 8-byte chunk header, and cuts at 31-46 split the
    // 16-byte fmt body. Lengths 12, 20-23, 47 and 55 up load: a cut LIST body does not fail, and a
    // file without fmt or data loads empty.
    std::string expected;
    if (len < 12) expected = "io: Failed to read 12 bytes from ByteArrayInputStream";
    else if ((len > 12 && len < 20) || (len > 23 && len < 31) || (len > 47 && len < 55))
      expected = "io: Failed to read 8 bytes from ByteArrayInputStream";
    else if (len > 31 && len < 47) expected = "io: Failed to read 16 bytes from ByteArrayInputStream";
    else if (len == 31) expected = "io: Failed to read 16 bytes from ByteArrayInputStream";

    lang::Ptr<audio::AudioReader> reader;
    io::ByteArrayInputStream in(cut.data(), int(cut.size()));
    const std::string error =
        failureOf([&] { reader = new audio::AudioReader(&in, WAV); });
    EXPECT_EQ(error, expected);
    if (!expected.empty()) continue;

    ASSERT_TRUE(reader);
    // The data bytes present after offset 55. dataSize and the read count are rounded down to
    // whole 4-byte frames: a cut at 62 leaves 7 bytes and reports 4.
    const int present = len >= 55 ? int(len) - 55 : 0;
    EXPECT_EQ(reader->dataSize(), present / 4 * 4);
    // Channels are only known once the fmt body is complete at 47; before that they are 0.
    EXPECT_EQ(reader->channels(), len >= 47 ? 2 : 0);
    Bytes data(64);
    const int n = reader->readData(data.data(), 0, 64);
    EXPECT_EQ(n, present / 4 * 4);
    // The bytes read must be the file's own bytes from offset 55 on.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + n, full.begin() + 55));
  }
}

TEST(WavReaderTest, MalformedHeadersFailWithTheirMessages) {
  // Builds a mono 22050 Hz file whose fmt chunk carries the given encoding code. The refusal
  // message shows that code in hex, e.g. 0x3 and 0xfffe.
  auto withFmt = [](unsigned format) {
    Bytes b = riffHeader();
    putChunk(b, "fmt ", 16, fmtBody(format, 1, 22050, 16));
    putChunk(b, "data", 4, {1, 2, 3, 4});
    return b;
  };
  // Changes the fourth byte of the header id, which the case name calls RIFX.
  Bytes notRiff = referenceWav();
  notRiff[3] = 'X';
  // Overwrites bytes 8-11, the form type that follows the id and size.
  Bytes notWave = referenceWav();
  std::copy_n("AVI ", 4, notWave.begin() + 8);
  // A data chunk placed before any fmt chunk, which the reader refuses.
  Bytes dataFirst = riffHeader();
  putChunk(dataFirst, "data", 4, {1, 2, 3, 4});
  putChunk(dataFirst, "fmt ", 16, fmtBody(1, 1, 22050, 16));

  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"float samples", withFmt(3), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
      {"extensible", withFmt(0xfffe), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe"},
      {"RIFX", notRiff, "Only RIFF/WAVE sounds are currently supported"},
      {"AVI", notWave, "Only RIFF/WAVE sounds are currently supported"},
      {"data before fmt", dataFirst, "Missing fmt chunk before data chunk in wav file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own stream, so a failed parse leaves nothing behind for the next case.
    io::ByteArrayInputStream in(c.file.data(), int(c.file.size()));
    // Header faults are lang::Exception, not the stream's io::IOException.
    EXPECT_EQ(failureOf([&] { audio::AudioReader reader(&in, WAV); }),
              std::string("lang: ") + c.message);
  }
}

TEST(WavReaderTest, ChunkLengthsAreUnsignedAndCheckedAgainstTheFile) {
  // Appends the chunks that chunks writes to a bare header.
  auto file = [](std::function<void(Bytes&)> chunks) {
    Bytes b = riffHeader();
    chunks(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes wav;
    // -2 is the only marker value; every other value is the dataSize expected from a successful
    // load.
    int dataSize;    // -2: the 16-byte read error
    int channels;
  } cases[] = {
      {"fmt of 18 bytes", file([](Bytes& b) {
         // Two bytes more than the 16-byte fmt body: the extra bytes are passed over and the data
         // chunk after them is still found.
         Bytes fmt = fmtBody(1, 1, 8000, 8);
         fmt.insert(fmt.end(), {0, 0});
         putChunk(b, "fmt ", 18, fmt);
         putChunk(b, "data", 5, rampData(5));
       }), 5, 1},
      {"fmt of 14 bytes", file([](Bytes& b) {
         // A fmt body shorter than 16 bytes fails with the same error as a fmt body cut short by
         // the file's end.
         Bytes fmt = fmtBody(1, 1, 8000, 8);
         fmt.resize(14);
         putChunk(b, "fmt ", 14, fmt);
         putChunk(b, "data", 5, rampData(5));
       }), -2, 0},
      {"fmt claiming 4 GiB", file([](Bytes& b) {
         // A length this large is not treated as negative. The fmt fields are still read, but the
         // data chunk after it is not reached, so the load ends with dataSize 0.
         putChunk(b, "fmt ", 0xfffffff0u, fmtBody(1, 2, 8000, 16));
         putChunk(b, "data", 8, rampData(8));
       }), 0, 2},
      {"data claiming 4 GiB", file([](Bytes& b) {
         putChunk(b, "fmt ", 16, fmtBody(1, 2, 8000, 16));
         // The data length is cut to the 27 bytes in the file and then to whole 4-byte frames: 24.
         putChunk(b, "data", 0xffffffffu, rampData(27));
       }), 24, 2},
      {"odd data of 16-bit stereo", file([](Bytes& b) {
         putChunk(b, "fmt ", 16, fmtBody(1, 2, 8000, 16));
         // 33 bytes of 4-byte frames report 32.
         putChunk(b, "data", 33, rampData(33));
       }), 32, 2},
      {"other chunk claiming 2 GiB", file([](Bytes& b) {
         putChunk(b, "fmt ", 16, fmtBody(1, 1, 8000, 16));
         // Read as a signed int, this length would be negative. Here it runs past the file, so
         // data is never reached and dataSize is 0 with channels 1.
         putChunk(b, "junk", 0x80000000u, rampData(10));
         putChunk(b, "data", 4, rampData(4));
       }), 0, 1},
      {"fmt and no data", file([](Bytes& b) { putChunk(b, "fmt ", 16, fmtBody(1, 1, 8000, 16)); }),
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::ByteArrayInputStream in(c.wav.data(), int(c.wav.size()));
    lang::Ptr<audio::AudioReader> reader;
    const std::string error =
        failureOf([&] { reader = new audio::AudioReader(&in, WAV); });
    // The fmt of 14 bytes case must fail with the 16-byte read error and is not read further.
    if (c.dataSize == -2) {
      EXPECT_EQ(error, "io: Failed to read 16 bytes from ByteArrayInputStream");
      continue;
    }
    ASSERT_EQ(error, "");
    // readData must return exactly dataSize bytes from position 0, and they must be the ramp
    // prefix, even when the header claimed more.
    EXPECT_EQ(reader->dataSize(), c.dataSize);
    EXPECT_EQ(reader->channels(), c.channels);
    Bytes data(64);
    const int n = reader->readData(data.data(), 0, 64);
    ASSERT_EQ(n, c.dataSize);
    const Bytes expected = rampData(n);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin()));
  }
}

TEST(WavReaderTest, OtherFormatsAreRefusedWithTheStreamName) {
  const Bytes wav = referenceWav();
  // Codes other than the wav, mp3 and raw ones, including negative ones, all give the same io
  // error naming the stream.
  for (int format : {1, 6, 12, 15, 99, -1}) {
    SCOPED_TRACE(format);
    io::ByteArrayInputStream in(wav.data(), int(wav.size()));
    EXPECT_EQ(failureOf([&] { audio::AudioReader r(&in, io::FileFormat(format)); }),
              "io: Unsupported audio file format while reading ByteArrayInputStream");
  }
}

TEST(RawReaderTest, TakesTheWholeStreamAsDataOfTheConfiguration) {
  const Bytes bytes = rampData(37);
  io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
  // Format 0 takes the whole stream as data. Without a configuration, every field but audioFormat
  // and dataSize is 0.
  audio::AudioReader reader(&in, io::FileFormat(0));
  EXPECT_EQ(reader.audioFormat(), 1);
  EXPECT_EQ(reader.channels(), 0);
  EXPECT_EQ(reader.sampleRate(), 0);
  EXPECT_EQ(reader.bitsPerSample(), 0);
  EXPECT_EQ(reader.blockAlign(), 0);
  EXPECT_EQ(reader.byteRate(), 0);
  EXPECT_EQ(reader.dataSize(), 37);
  Bytes out(37);
  EXPECT_EQ(reader.readData(out.data(), 0, 37), 37);
  EXPECT_EQ(out, bytes);

  // reset with a configuration fills in the fields: blockAlign is 2 channels times 16 bits / 8 =
  // 4, and byteRate is 22050*4 = 88200.
  reader.reset(&in, io::FileFormat(0), audio::AudioConfiguration(2, 16, 22050));
  EXPECT_EQ(reader.blockAlign(), 4);
  EXPECT_EQ(reader.byteRate(), 88200);
  EXPECT_EQ(reader.channels(), 2);
}

// ---------------------------------------------------------------------------------
// mp3
// ---------------------------------------------------------------------------------

namespace {

// A test file under dataDir with the channel count and rate its decode must report.
struct Mp3Fixture {
  const char* file;
  int channels;
  int rate;
};

const Mp3Fixture MP3_FIXTURES[] = {
    {"tone-mono-44k.mp3", 1, 44100},
    {"tone-stereo-22k.mp3", 2, 22050},
};

// Every decoded byte, read front to back in requests of odd sizes.
Bytes decodeSequentially(audio::AudioReader& reader, int frameBytes) {
  Bytes all;
  int pos = 0;
  for (int step = 0;; ++step) {
    // Requests cycle through 97, 138, 179, 220 and 261 frames (97 + 41*k), so they fall at varying
    // places relative to the decoder's own frame boundaries. A mono file's first request is 194
    // bytes.
    const int want = frameBytes * (97 + 41 * (step % 5));
    Bytes chunk(static_cast<size_t>(want));
    const int n = reader.readData(chunk.data(), pos, want);
    // The first empty read ends the decode. pos moves by what was actually delivered, so a short
    // read skips nothing.
    if (n == 0) break;
    all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    pos += n;
  }
  return all;
}

// The largest difference between the 16-bit samples of got and those of all from the
// byte offset from on. After a seek the decoder's synthesis may round a sample the
// other way than a decode from the start did, so equal decoding allows 1.
int sampleDifference(const Bytes& got, const Bytes& all, size_t from) {
  // The caller keeps from + got.size() within all, so all is never read past its end.
  int most = 0;
  for (size_t i = 0; i + 1 < got.size(); i += 2) {
    // Bytes are joined little-endian and sign-extended through short, so 0xffff counts as -1.
    const int a = short(got[i] | got[i + 1] << 8);
    const int b = short(all[from + i] | all[from + i + 1] << 8);
    most = std::max(most, std::abs(a - b));
  }
  return most;
}

}  // namespace

TEST(Mp3ReaderTest, ReportsTheDecoderFormat) {
  for (const Mp3Fixture& f : MP3_FIXTURES) {
    SCOPED_TRACE(f.file);
    ReaderOver r(readFile(dataDir() + "/" + f.file), MP3);
    // For mp3, audioFormat is 0 and dataSize is -1, because the decoded length is not known up
    // front; byteRate and blockAlign stay 0.
    EXPECT_EQ(r.reader->audioFormat(), 0);
    EXPECT_EQ(r.reader->channels(), f.channels);
    EXPECT_EQ(r.reader->sampleRate(), f.rate);
    EXPECT_EQ(r.reader->bitsPerSample(), 16);
    EXPECT_EQ(r.reader->dataSize(), -1);
    EXPECT_EQ(r.reader->byteRate(), 0);
    EXPECT_EQ(r.reader->blockAlign(), 0);
  }
}

TEST(Mp3ReaderTest, ScatteredReadsEqualTheSequentialDecode) {
  // A fixed seed, so the scattered positions are the same on every run.
  std::mt19937 random(7);
  for (const Mp3Fixture& f : MP3_FIXTURES) {
    SCOPED_TRACE(f.file);
    const Bytes file = readFile(dataDir() + "/" + f.file);
    const int frameBytes = 2 * f.channels;
    ReaderOver sequential(file, MP3);
    const Bytes all = decodeSequentially(*sequential.reader, frameBytes);
    // The fixtures' lengths, give or take the encoder's padding.
    const double seconds = double(all.size()) / frameBytes / f.rate;
    EXPECT_GT(seconds, f.channels == 1 ? 0.95 : 0.45);
    EXPECT_LT(seconds, f.channels == 1 ? 1.1 : 0.6);
    EXPECT_GT(*std::max_element(all.begin(), all.end()), 0x40);
    // A read starting exactly at the end of the decode returns nothing.
    EXPECT_EQ(sequential.read(int(all.size()), 4096).size(), 0u);

    ReaderOver scattered(file, MP3);
    const int frames = int(all.size()) / frameBytes;
    for (int i = 0; i < 60; ++i) {
      // Frames are drawn up to 199 past the end. For those, from is clamped to all.size() and
      // expected becomes 0, so the subtraction never wraps.
      const int frame = int(random() % unsigned(frames + 200));  // some past the end
      const int want = frameBytes * int(1 + random() % 3000);
      SCOPED_TRACE(testing::Message() << "frame " << frame << " bytes " << want);
      const Bytes got = scattered.read(frame * frameBytes, want);
      const size_t from = std::min(all.size(), size_t(frame) * size_t(frameBytes));
      const size_t expected = std::min(all.size() - from, size_t(want));
      // A read may stop early at a decoder boundary, never deliver other samples.
      ASSERT_LE(got.size(), expected);
      if (expected > 0) {
        EXPECT_GT(got.size(), 0u);
      }
      ASSERT_LE(sampleDifference(got, all, from), 1);
    }
  }
}

TEST(Mp3ReaderTest, TwoCursorsAlternatingOnOneDecoder) {
  const Bytes file = readFile(dataDir() + "/tone-mono-44k.mp3");
  ReaderOver reference(file, MP3);
  const Bytes all = decodeSequentially(*reference.reader, 2);

  ReaderOver shared(file, MP3);
  // Two positions in bytes, 0 and 20000, take turns on one reader, so each turn has to seek away
  // from where the other turn stopped. Each position gets 20 reads of up to 2048 bytes.
  int pos[2] = {0, 20000};
  Bytes heard[2];
  for (int turn = 0; turn < 40; ++turn) {
    const int who = turn % 2;
    const Bytes got = shared.read(pos[who], 2048);
    heard[who].insert(heard[who].end(), got.begin(), got.end());
    pos[who] += int(got.size());
  }
  for (int who = 0; who < 2; ++who) {
    SCOPED_TRACE(who);
    const size_t from = who == 0 ? 0 : 20000;
    // More than 20000 bytes per position shows the reads did not stall at a seek.
    ASSERT_GT(heard[who].size(), 20000u);
    EXPECT_LE(sampleDifference(heard[who], all, from), 1);
  }
}

// Seeking into the middle of frames makes the decoder drop frames it cannot decode
// yet; it says so through its results, never on standard error, and neither do bad
// files.
TEST(Mp3ReaderTest, TheDecoderPrintsNothing) {
  const Bytes file = readFile(dataDir() + "/tone-mono-44k.mp3");
  Bytes noise;
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) noise.push_back(random() & 0xff);
  // The first third of the file, 3000 noise bytes, then the file from its middle on: the decoder
  // has to pass over the damaged region.
  Bytes spliced(file.begin(), file.begin() + long(file.size() / 3));
  spliced.insert(spliced.end(), noise.begin(), noise.begin() + 3000);
  spliced.insert(spliced.end(), file.begin() + long(file.size() / 2), file.end());

  // Three runs are captured: alternating seeking reads, the spliced decode, and a constructor that
  // fails on pure noise.
  testing::internal::CaptureStderr();
  {
    ReaderOver r(file, MP3);
    int pos[2] = {0, 44100};
    for (int turn = 0; turn < 200; ++turn) {
      const int who = turn % 2;
      const Bytes got = r.read(pos[who], 2048);
      // An empty read sends that position back to 0, so all 200 turns keep seeking within the
      // data.
      pos[who] = got.empty() ? 0 : pos[who] + int(got.size());
    }
    ReaderOver s(spliced, MP3);
    decodeSequentially(*s.reader, 2);
    io::ByteArrayInputStream in(noise.data(), int(noise.size()));
    failureOf([&] { audio::AudioReader reader(&in, MP3); });
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Mp3ReaderTest, ACutFileDecodesWhatItHoldsAndSeeksPastItsEndReadNothing) {
  const Bytes file = readFile(dataDir() + "/tone-mono-44k.mp3");
  ReaderOver whole(file, MP3);
  const Bytes all = decodeSequentially(*whole.reader, 2);

  // The first 2/5 of the bytes. The decode is expected to hold between a quarter and a half of the
  // full decode, allowing for header and frame overhead.
  const Bytes cut(file.begin(), file.begin() + long(file.size() * 2 / 5));
  ReaderOver r(cut, MP3);
  const Bytes part = decodeSequentially(*r.reader, 2);
  EXPECT_GT(part.size(), all.size() / 4);
  EXPECT_LT(part.size(), all.size() / 2);
  // Decoded from the start, like the full decode, so the bytes must be equal exactly, not just
  // within 1.
  EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin()));
  EXPECT_EQ(r.read(int(all.size()) - 4096, 4096).size(), 0u);
  // After a read past its end fails, the reader still seeks back and decodes from the start.
  const Bytes again = r.read(0, 1000);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin()));
}

TEST(Mp3ReaderTest, StreamsWithoutAFrameFailAtTheirEnd) {
  Bytes noise;
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) noise.push_back(random() & 0xff);
  const Bytes file = readFile(dataDir() + "/tone-mono-44k.mp3");
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"a wav file", referenceWav()},
      {"first 100 bytes", Bytes(file.begin(), file.begin() + 100)},
      {"zeros", Bytes(50000, 0)},
      {"noise", noise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // sm_refCount is counted around the failing constructor. It must be unchanged afterwards,
    // which shows that no decoder reference outlives the exception.
    const int before = audio::AudioReader::sm_refCount;
    io::ByteArrayInputStream in(c.bytes.data(), int(c.bytes.size()));
    EXPECT_EQ(failureOf([&] { audio::AudioReader reader(&in, MP3); }),
              "io: Failed to read MP3 header while reading ByteArrayInputStream");
    // The failed reader let its decoder go.
    EXPECT_EQ(audio::AudioReader::sm_refCount, before);
  }
}

TEST(Mp3ReaderTest, TheLastReaderShutsTheLibraryDownAndTheNextStartsItAgain) {
  const Bytes file = readFile(dataDir() + "/tone-stereo-22k.mp3");
  // No mp3 reader may still be alive from earlier tests, or the counts below are off.
  ASSERT_EQ(audio::AudioReader::sm_refCount, 0);
  {
    ReaderOver a(file, MP3);
    ReaderOver b(file, MP3);
    EXPECT_EQ(audio::AudioReader::sm_refCount, 2);
  }
  // Both readers are gone and the count is back to 0. The reader built next must start decoding
  // again from that state.
  EXPECT_EQ(audio::AudioReader::sm_refCount, 0);
  ReaderOver c(file, MP3);
  EXPECT_EQ(audio::AudioReader::sm_refCount, 1);
  EXPECT_GT(c.read(0, 4000).size(), 0u);
}

// ---------------------------------------------------------------------------------
// Clips over files
// ---------------------------------------------------------------------------------

TEST(AudioClipTest, ChoosesTheReaderByTheSuffixInAnyCase) {
  TempDir dir;
  // 4 samples of 16-bit mono: 8 data bytes.
  const Bytes wav = wavFile(1, 22050, 16, pcm16({1, -2, 3, -4}));
  writeFile(dir / "a.WaV", wav);
  // The wav bytes under a .raw name are all taken as data, header included, so dataSize equals the
  // file size.
  writeFile(dir / "b.raw", wav);
  writeFile(dir / "c.png", wav);
  writeFile(dir / "d.Mp3", readFile(dataDir() + "/tone-stereo-22k.mp3"));

  lang::Ptr<audio::AudioClip> a = new audio::AudioClip(nullptr, (dir / "a.WaV").c_str());
  EXPECT_EQ(a->dataSize(), 8);
  EXPECT_EQ(a->sampleRate(), 22050);

  lang::Ptr<audio::AudioClip> raw = new audio::AudioClip(nullptr, (dir / "b.raw").c_str());
  EXPECT_EQ(raw->audioFormat(), 1);
  EXPECT_EQ(raw->channels(), 0);
  EXPECT_EQ(raw->sampleRate(), 0);
  EXPECT_EQ(raw->dataSize(), int(wav.size()));

  lang::Ptr<audio::AudioClip> mp3 = new audio::AudioClip(nullptr, (dir / "d.Mp3").c_str());
  EXPECT_EQ(mp3->channels(), 2);
  EXPECT_EQ(mp3->dataSize(), -1);

  const std::string png = (dir / "c.png");
  // An unknown suffix fails with the path in the message. A missing file only has to fail,
  // whatever its message.
  EXPECT_EQ(failureOf([&] { audio::AudioClip clip(nullptr, png.c_str()); }),
            "io: Unsupported audio file format while reading " + png);
  EXPECT_NE(failureOf(
                [&] { audio::AudioClip clip(nullptr, (dir / "missing.wav").c_str()); }),
            "");
}

TEST(AudioClipTest, EachCursorReadsItsOwnPlaceOfOneFile) {
  TempDir dir;
  // 8-bit mono, so cursor positions, byte counts and frames are the same numbers.
  writeFile(dir / "ramp.wav", wavFile(1, 8000, 8, rampData(300)));
  lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, (dir / "ramp.wav").c_str());
  lang::Ptr<audio::AudioClipCursor> first = new audio::AudioClipCursor();
  lang::Ptr<audio::AudioClipCursor> second = new audio::AudioClipCursor();
  // The first cursor reads 0, 40 and 80, the second 150, 190 and 230. Neither moves the other.
  second->setPosition(150);
  const Bytes ramp = rampData(300);
  Bytes got(40);
  for (int turn = 0; turn < 6; ++turn) {
    // Odd turns use second and even turns use first.
    audio::AudioClipCursor* cursor = turn % 2 ? second : first;
    const int at = cursor->position();
    ASSERT_EQ(clip->getData(got.data(), 40, cursor), 40);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ramp.begin() + at));
    EXPECT_EQ(cursor->position(), at + 40);
  }
  // The end of the data: a short read, then nothing, and the cursor stays put.
  second->setPosition(290);
  // Only 10 bytes remain from 290 to 300. The next read gets 0 and leaves the position at 300.
  EXPECT_EQ(clip->getData(got.data(), 40, second), 10);
  EXPECT_EQ(clip->getData(got.data(), 40, second), 0);
  EXPECT_EQ(second->position(), 300);
}
