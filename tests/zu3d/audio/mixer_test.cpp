// The software mixer: bit-exact mixes, tracks, limits, ids, looping and ending, and
// the hand-over of finished instances.
#include "AudioTestSupport.h"

#include <audio/AudioClip.h>
#include <audio/AudioMixer.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace audiotest;
using audio::AudioClip;
using audio::AudioConfiguration;
using audio::AudioMixer;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets its own temporary folder, a counter for file names and a new mixer that has not
// been started.
class MixerTest : public testing::Test {
 protected:
  TempDir m_dir;
  int m_files = 0;
  lang::Ptr<AudioMixer> m_mixer = new AudioMixer();

  // The counter gives each clip its own file (clip0.wav, clip1.wav, …), so writing a later clip
  // never overwrites one a live AudioClip was opened from.
  std::string newFile(const Bytes& bytes) {
    const std::string path = m_dir / ("clip" + std::to_string(m_files++) + ".wav");
    writeFile(path, bytes);
    return path;
  }
  // A 16-bit wave at 44100 Hz with the given sample values, interleaved over the channels.
  lang::Ptr<AudioClip> clip16(int channels, const std::vector<int>& samples) {
    return new AudioClip(nullptr, newFile(wavFile(channels, 44100, 16, pcm16(samples))).c_str());
  }
  // 8-bit samples are written as raw unsigned bytes, where 128 is the silent level (see the 8-bit
  // cases), at 22050 Hz.
  lang::Ptr<AudioClip> clip8(int channels, const std::vector<int>& samples) {
    Bytes data;
    for (int s : samples) data.push_back(static_cast<unsigned char>(s));
    return new AudioClip(nullptr, newFile(wavFile(channels, 22050, 8, data)).c_str());
  }
  // samples counts 16-bit values across all channels, so the buffer is samples × 2 bytes. It is
  // filled with 0xcd first, so a byte the mixer fails to write shows up as a wrong value instead
  // of a zero.
  std::vector<int> mix16(int channels, int samples) {
    Bytes out(size_t(samples) * 2, 0xcd);
    m_mixer->mixUnlimited16(AudioConfiguration(channels, 16, 44100), out.data(), int(out.size()));
    return samples16(out);
  }
  // One byte per sample, prefilled the same way.
  std::vector<int> mix8(int channels, int samples) {
    Bytes out(size_t(samples), 0xcd);
    m_mixer->mixUnlimited8(AudioConfiguration(channels, 8, 22050), out.data(), int(out.size()));
    return std::vector<int>(out.begin(), out.end());
  }
};

// The arguments of one playClip call, together with the clip's channel count and samples.
struct Play {
  int channels;
  std::vector<int> samples;
  float volume;
  bool loop;
  int track;
};

// The length of expected sets the size of the single buffer mixed.
struct MixCase {
  const char* name;
  int outChannels;
  std::vector<Play> plays;
  std::vector<std::pair<int, float>> trackVolumes;
  std::vector<int> expected;  // one buffer
};

}  // namespace

// Half gain rounds toward minus infinity: -3 becomes -2 and -4097 becomes -2049. With the gain
// 32767/4096, 4 gives 31 and -4 gives -32, the floor of ±31.999. Sums beyond 16 bits clamp. A mono
// clip is written to both channels of a stereo output.
TEST_F(MixerTest, SixteenBitMixesAreBitExact) {
  const MixCase cases[] = {
      {"unity gain", 2, {{2, {100, -100, 32767, -32768, 5, -5, 0, 1}, 1.f, false, 0}}, {},
       {100, -100, 32767, -32768, 5, -5, 0, 1}},
      {"half gain shifts arithmetically", 1, {{1, {3, -3, 4097, -4097, 1, -1}, .5f, false, 0}}, {},
       {1, -2, 2048, -2049, 0, -1}},
      {"two full-scale instances clamp", 2,
       {{2, {32767, -32768, 20000, -20000}, 1.f, false, 0},
        {2, {32767, -32768, 20000, -20000}, 1.f, false, 1}},
       {}, {32767, -32768, 32767, -32768}},
      {"instances add", 1, {{1, {100, -7}, 1.f, false, 0}, {1, {23, 7}, 1.f, false, 3}}, {},
       {123, 0}},
      {"mono clip on stereo output", 2, {{1, {10, -20, 30}, 1.f, false, 0}}, {},
       {10, 10, -20, -20, 30, 30, 0, 0}},
      {"track volume", 1, {{1, {4096, -4096, 3}, 1.f, false, 2}}, {{2, .25f}},
       {1024, -1024, 0}},
      {"volume above 1 amplifies", 1, {{1, {1000, -1000, 20000}, 2.f, false, 0}}, {},
       {2000, -2000, 32767}},
      {"the largest gain of 16 bits", 1, {{1, {4, -4, 100}, 32767.f / 4096.f, false, 0}}, {},
       {31, -32, 799}},
      {"a volume of 8 or more", 1, {{1, {1000, -1000, 3}, 9.f, false, 0}}, {}, {9000, -9000, 27}},
      {"a volume of 8 or more, mono on stereo", 2, {{1, {10, -20}, 9.f, false, 0}}, {}, {90, 90, -180, -180}},
      {"huge volume saturates the gain", 1, {{1, {1, -1, 0}, 1e30f, false, 0}}, {},
       {15, -16, 0}},
      {"NaN volume is silent", 1, {{1, {1000, 1000}, NaN, false, 0}}, {}, {0, 0}},
      {"negative volume is silent", 1, {{1, {1000, 1000}, -1.f, false, 0}}, {}, {0, 0}},
      {"silent track", 1, {{1, {1000, 1000}, 1.f, false, 5}}, {{5, 0.f}}, {0, 0}},
      {"short clip then silence", 1, {{1, {7, 8, 9}, 1.f, false, 0}}, {}, {7, 8, 9, 0, 0, 0}},
      {"looping clip repeats within the buffer", 1, {{1, {1, 2, 3}, 1.f, true, 0}}, {},
       {1, 2, 3, 1, 2, 3, 1, 2}},
      {"looping mono clip on stereo output", 2, {{1, {5, 6}, 1.f, true, 0}}, {},
       {5, 5, 6, 6, 5, 5, 6, 6, 5, 5}},
  };
  // A fresh, started mixer per case, so instances from earlier cases are not heard and ids start
  // again.
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_mixer = new AudioMixer();
    m_mixer->start();
    for (auto& tv : c.trackVolumes) m_mixer->setTrackVolume(tv.second, tv.first);
    std::vector<lang::Ptr<AudioClip>> clips;
    for (const Play& p : c.plays) {
      // The vector holds a reference to each clip for the whole mix.
      clips.push_back(clip16(p.channels, p.samples));
      ASSERT_GE(m_mixer->playClip(clips.back(), p.volume, p.loop, p.track), 0);
    }
    EXPECT_EQ(mix16(c.outChannels, int(c.expected.size())), c.expected);
  }
}

// 8-bit samples are centred on 128 before scaling. With half gain, 255 (+127) becomes 191 (+63)
// and 127 (-1) stays 127. Unlike the 16-bit path, a mono clip on a stereo output is copied byte
// for byte, not doubled.
TEST_F(MixerTest, EightBitMixesAreBitExact) {
  const MixCase cases[] = {
      {"unity gain", 1, {{1, {0, 128, 255, 1, 200}, 1.f, false, 0}}, {}, {0, 128, 255, 1, 200}},
      {"two full-scale instances clamp", 1,
       {{1, {255, 0, 200, 60}, 1.f, false, 0}, {1, {255, 0, 200, 60}, 1.f, false, 1}}, {},
       {255, 0, 255, 0}},
      {"half gain shifts arithmetically", 1, {{1, {0, 255, 129, 127}, .5f, false, 0}}, {},
       {64, 191, 128, 127}},
      {"mono clip on stereo output is taken as stereo data", 2,
       {{1, {10, 20, 30, 40}, 1.f, false, 0}}, {}, {10, 20, 30, 40}},
      {"short clip then silence", 1, {{1, {1, 2}, 1.f, false, 0}}, {}, {1, 2, 128, 128}},
      {"looping", 1, {{1, {1, 2}, 1.f, true, 0}}, {}, {1, 2, 1, 2, 1}},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_mixer = new AudioMixer();
    m_mixer->start();
    std::vector<lang::Ptr<AudioClip>> clips;
    for (const Play& p : c.plays) {
      clips.push_back(clip8(p.channels, p.samples));
      ASSERT_GE(m_mixer->playClip(clips.back(), p.volume, p.loop, p.track), 0);
    }
    EXPECT_EQ(mix8(c.outChannels, int(c.expected.size())), c.expected);
  }
}

// The first buffer reads four of six samples, and the instance survives. The second read yields
// nothing, and only that ends the instance.
TEST_F(MixerTest, AnInstanceEndsOnTheFirstBufferWithoutData) {
  lang::Ptr<AudioClip> clip = clip16(1, {1, 2, 3, 4});
  m_mixer->start();
  m_mixer->playClip(clip, 1.f, false, 0);
  EXPECT_EQ(mix16(1, 6), (std::vector<int>{1, 2, 3, 4, 0, 0}));
  // The short read did not end it: only a read that yields nothing does.
  EXPECT_TRUE(m_mixer->isClipPlaying(clip));
  EXPECT_EQ(mix16(1, 6), std::vector<int>(6, 0));
  EXPECT_FALSE(m_mixer->isClipPlaying(clip));
  EXPECT_EQ(m_mixer->getPlayingClipCount(0), 0);
}

// Ids count up from 0 per mixer across all tracks. Calls refused because the mixer is not started
// or stopped, the track is at its limit, or the clip is null return -1 and use no id, so the next
// accepted call gets 2 and then 3.
TEST_F(MixerTest, IdsCountUpAndRefusedCallsUseNone) {
  lang::Ptr<AudioClip> clip = clip16(1, {1});
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 0), -1);  // not started
  m_mixer->start();
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 0), 0);
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 1), 1);
  m_mixer->setClipCountLimit(2, 0);
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 2), -1);
  EXPECT_EQ(m_mixer->playClip(nullptr, 1.f, false, 0), -1);
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 0), 2);
  m_mixer->stop();
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 0), -1);
  m_mixer->start();
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 0), 3);
}

// Negative limits refuse none of the ten calls, a limit of 0 refuses all of them, and positive
// limits cap the count exactly.
TEST_F(MixerTest, TrackLimitsCountUnfinishedInstancesUnsigned) {
  struct Case {
    int limit;
    int accepted;  // of 10 calls
  } cases[] = {{-1, 10}, {-2, 10}, {0, 0}, {1, 1}, {4, 4}, {10, 10}};
  lang::Ptr<AudioClip> clip = clip16(1, {1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    m_mixer = new AudioMixer();
    m_mixer->start();
    m_mixer->setClipCountLimit(1, c.limit);
    int accepted = 0;
    // Each accepted call adds 1 (true) to the count.
    for (int i = 0; i < 10; ++i) accepted += m_mixer->playClip(clip, 1.f, false, 1) >= 0;
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(m_mixer->getPlayingClipCount(1), c.accepted);
    // Other tracks are not limited by it.
    EXPECT_GE(m_mixer->playClip(clip, 1.f, false, 0), 0);
  }
}

// Limit 4: three instances of a have been mixed, and the first b is the fourth. The second b is
// refused.
TEST_F(MixerTest, AStoppedInstanceStopsCountingAtOnce) {
  lang::Ptr<AudioClip> a = clip16(1, {1, 2});
  lang::Ptr<AudioClip> b = clip16(1, {3, 4});
  m_mixer->start();
  m_mixer->setClipCountLimit(1, 4);
  for (int i = 0; i < 3; ++i) ASSERT_GE(m_mixer->playClip(a, 1.f, true, 1), 0);
  mix16(1, 2);  // these three are in the playing list now
  ASSERT_GE(m_mixer->playClip(b, 1.f, true, 1), 0);  // queued
  EXPECT_EQ(m_mixer->playClip(b, 1.f, true, 1), -1);
  // Stopping b, which is still queued, frees its place at once, so one more a fits and the count
  // is back at 4.
  m_mixer->stopClip(b);  // before any flush
  EXPECT_FALSE(m_mixer->isClipPlaying(b));
  EXPECT_TRUE(m_mixer->isClipPlaying(a));
  EXPECT_GE(m_mixer->playClip(a, 1.f, false, 1), 0);
  EXPECT_EQ(m_mixer->getPlayingClipCount(1), 4);
  // The stopped queued instance was never mixed: 4 instances of a, each sample 1 or 2.
  EXPECT_EQ(mix16(1, 2), (std::vector<int>{4, 8}));
}

// Tracks 0 to 7 are valid. Each call with a track outside that range throws this exact message.
TEST_F(MixerTest, TracksOutOfRangeThrowAndChangeNothing) {
  m_mixer->start();
  lang::Ptr<AudioClip> clip = clip16(1, {1});
  for (int track : {-1, 8, 100}) {
    SCOPED_TRACE(track);
    const std::string message = "Track " + std::to_string(track) + " out of bounds! Range [0-7]";
    const std::function<void()> ops[] = {
        [&] { m_mixer->getPlayingClipCount(track); },
        [&] { m_mixer->setTrackVolume(.5f, track); },
        [&] { m_mixer->getTrackVolume(track); },
        [&] { m_mixer->setClipCountLimit(track, 3); },
        [&] { m_mixer->playClip(clip, 1.f, false, track); },
    };
    for (const auto& op : ops) EXPECT_EQ(thrown<lang::Exception>(op), message);
  }
  // After the throwing calls, the first play still gets id 0, so the refused playClip took no id.
  EXPECT_EQ(m_mixer->playClip(clip, 1.f, false, 7), 0);
}

// Volumes are clamped into [0, 1], and NaN becomes 0. Track 0 keeps its starting volume of 1.
TEST_F(MixerTest, TrackVolumesStayWithinZeroAndOne) {
  const std::pair<float, float> cases[] = {
      {1.5f, 1.f}, {-.2f, 0.f}, {NaN, 0.f}, {.25f, .25f}, {1.f, 1.f}, {-INFINITY, 0.f}};
  for (const auto& c : cases) {
    m_mixer->setTrackVolume(c.first, 3);
    EXPECT_EQ(m_mixer->getTrackVolume(3), c.second) << c.first;
  }
  EXPECT_EQ(m_mixer->getTrackVolume(0), 1.f);
}

// The instance at volume 0 reads its four samples unheard in the first buffer. Raising its volume
// afterwards brings no sound: its next read is empty, so it ends, and only the looping instance at
// half volume is heard.
TEST_F(MixerTest, ASilentInstanceAdvancesAndEnds) {
  lang::Ptr<AudioClip> clip = clip16(1, {100, 200, 300, 400});
  m_mixer->start();
  const int id = m_mixer->playClip(clip, 0.f, false, 0);
  const int other = m_mixer->playClip(clip, 1.f, true, 1);
  EXPECT_EQ(mix16(1, 4), (std::vector<int>{100, 200, 300, 400}));
  m_mixer->setClipVolume(id, 1.f);
  m_mixer->setClipVolume(other, 0.5f);
  EXPECT_EQ(mix16(1, 4), (std::vector<int>{50, 100, 150, 200}));
  EXPECT_EQ(m_mixer->getPlayingClipCount(0), 0);
  m_mixer->setClipVolume(other, NaN);
  // An id that no play returned is ignored. After NaN silences the looping instance, the buffer is
  // all zeros.
  m_mixer->setClipVolume(12345, 1.f);
  EXPECT_EQ(mix16(1, 4), std::vector<int>(4, 0));
}

namespace {

// A clip that hands out at most a few bytes per read, or fails after some reads.
class ChoppyClip : public AudioClip {
 public:
  // maxBytes caps every read. readsBeforeFailure counts down, and the read on which it reaches 0
  // throws. A negative count does not reach 0 within these tests, so that clip never fails.
  ChoppyClip(const std::string& path, int maxBytes, int readsBeforeFailure)
      : AudioClip(nullptr, path.c_str()), m_maxBytes(maxBytes), m_reads(readsBeforeFailure) {}
  int getData(void* buffer, int bytes, audio::AudioClipCursor* cursor) override {
    if (m_reads-- == 0) {
      lang::throwError(io::IOException(lang::Format("Failed to read {0}", "x")));
    }
    return AudioClip::getData(buffer, bytes < m_maxBytes ? bytes : m_maxBytes, cursor);
  }

 private:
  int m_maxBytes;
  int m_reads;
};

}  // namespace

// Six bytes are three 16-bit samples. Each buffer takes one read, so each buffer gets three
// samples followed by zeros. The short reads do not end the instance: the fourth buffer's empty
// read does.
TEST_F(MixerTest, ShortReadsInTheMiddleKeepTheInstancePlaying) {
  lang::Ptr<AudioClip> clip =
      new ChoppyClip(newFile(wavFile(1, 44100, 16, pcm16({1, 2, 3, 4, 5, 6, 7}))), 6, -1);
  m_mixer->start();
  m_mixer->playClip(clip, 1.f, false, 0);
  EXPECT_EQ(mix16(1, 5), (std::vector<int>{1, 2, 3, 0, 0}));
  EXPECT_EQ(mix16(1, 5), (std::vector<int>{4, 5, 6, 0, 0}));
  EXPECT_EQ(mix16(1, 5), (std::vector<int>{7, 0, 0, 0, 0}));
  EXPECT_TRUE(m_mixer->isClipPlaying(clip));
  mix16(1, 5);
  EXPECT_FALSE(m_mixer->isClipPlaying(clip));
}

// The failing clip's first read succeeds and adds 1000 to the good clip's samples. Its second read
// throws. That buffer carries only the good clip, which keeps playing while the failing instance
// has ended.
TEST_F(MixerTest, AReaderFailureFinishesOnlyThatInstance) {
  lang::Ptr<AudioClip> failing =
      new ChoppyClip(newFile(wavFile(1, 44100, 16, pcm16({1000, 1000, 1000, 1000}))), 100, 1);
  lang::Ptr<AudioClip> good = clip16(1, {1, 2, 3, 4, 5, 6, 7, 8});
  m_mixer->start();
  m_mixer->playClip(failing, 1.f, true, 0);
  m_mixer->playClip(good, 1.f, false, 1);
  EXPECT_EQ(mix16(1, 4), (std::vector<int>{1001, 1002, 1003, 1004}));
  EXPECT_EQ(mix16(1, 4), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_FALSE(m_mixer->isClipPlaying(failing));
  EXPECT_TRUE(m_mixer->isClipPlaying(good));
}

// The data chunk has zero bytes. Even though it loops, the empty instance ends once a read yields
// nothing, while the looping tone goes on.
TEST_F(MixerTest, ALoopingClipWithoutDataEnds) {
  Bytes emptyData = riffHeader();
  putChunk(emptyData, "fmt ", 16, fmtBody(1, 1, 44100, 16));
  putChunk(emptyData, "data", 0, {});
  lang::Ptr<AudioClip> empty = new AudioClip(nullptr, newFile(emptyData).c_str());
  lang::Ptr<AudioClip> tone = clip16(1, {9});
  m_mixer->start();
  m_mixer->playClip(empty, 1.f, true, 0);
  m_mixer->playClip(tone, 1.f, true, 0);
  EXPECT_EQ(mix16(1, 3), (std::vector<int>{9, 9, 9}));
  EXPECT_FALSE(m_mixer->isClipPlaying(empty));
  EXPECT_TRUE(m_mixer->isClipPlaying(tone));
}

// Stopping and starting the mixer keeps the instance's place: the next buffer resumes at the third
// sample.
TEST_F(MixerTest, StoppingTheMixerKeepsItsInstancesWhereTheyAre) {
  lang::Ptr<AudioClip> clip = clip16(1, {1, 2, 3, 4, 5, 6});
  m_mixer->start();
  m_mixer->playClip(clip, 1.f, false, 0);
  EXPECT_EQ(mix16(1, 2), (std::vector<int>{1, 2}));
  m_mixer->stop();
  EXPECT_TRUE(m_mixer->isClipPlaying(clip));
  m_mixer->start();
  EXPECT_EQ(mix16(1, 2), (std::vector<int>{3, 4}));
}

// The mixing side only moves instances; their clips are let go on the game's side,
// at its next call or when the mixer stops.
TEST_F(MixerTest, FinishedInstancesAreLetGoByTheGamesCalls) {
  // The test's own pointer is the only reference to start with. Each playClip adds one.
  lang::Ptr<AudioClip> clip = clip16(1, {1});
  ASSERT_EQ(clip->references(), 1);
  m_mixer->start();
  m_mixer->playClip(clip, 1.f, false, 0);
  m_mixer->playClip(clip, 1.f, false, 0);
  EXPECT_EQ(clip->references(), 3);
  mix16(1, 2);
  mix16(1, 2);  // both read nothing and ended
  mix16(1, 2);  // and were moved out of the playing list
  // The two instances have ended and been moved, yet the clip still has three references.
  // isClipPlaying, a call from the game's side, lets them go, bringing the count back to 1.
  EXPECT_EQ(clip->references(), 3);
  EXPECT_FALSE(m_mixer->isClipPlaying(clip));
  EXPECT_EQ(clip->references(), 1);

  m_mixer->playClip(clip, 1.f, false, 0);
  // After stopClips and a mix, the reference is still held until stop() lets it go.
  m_mixer->stopClips();
  mix16(1, 2);
  EXPECT_EQ(clip->references(), 2);
  m_mixer->stop();
  EXPECT_EQ(clip->references(), 1);

  m_mixer->start();
  m_mixer->playClip(clip, 1.f, true, 0);
  mix16(1, 2);
  // Destroying the mixer releases the instance that is still looping.
  m_mixer = nullptr;  // the mixer's end lets go of playing instances too
  EXPECT_EQ(clip->references(), 1);
}

// The instance let go keeps nothing of its place for the next one: a sound played
// again starts at its first sample.
TEST_F(MixerTest, ASoundPlayedAgainStartsAtItsBeginning) {
  // Played again after the earlier instance has been moved out, the clip starts from sample 5, not
  // from where the old instance ended.
  lang::Ptr<AudioClip> clip = clip16(1, {5, 6, 7});
  m_mixer->start();
  ASSERT_GE(m_mixer->playClip(clip, 1.f, false, 0), 0);
  EXPECT_EQ(mix16(1, 3), std::vector<int>({5, 6, 7}));
  mix16(1, 3);  // read nothing and ended
  mix16(1, 3);  // moved out of the playing list
  ASSERT_GE(m_mixer->playClip(clip, 1.f, false, 0), 0);
  EXPECT_EQ(mix16(1, 2), std::vector<int>({5, 6}));
}

// Many instances started, stopped and ended between mixes: every live instance is
// mixed exactly once per buffer while the lists grow and swap.
TEST_F(MixerTest, ManyInstancesComeAndGo) {
  // Every clip holds the single sample 1, so each output sample counts the instances heard in it.
  lang::Ptr<AudioClip> one = clip16(1, {1});
  std::vector<lang::Ptr<AudioClip>> clips;
  for (int i = 0; i < 5; ++i) clips.push_back(clip16(1, {1}));
  m_mixer->start();
  int live = 0;
  int perClip[5] = {};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Between 0 and 22 looping instances are added per round, spread over tracks 0 to 7.
    const int add = (round * 7) % 23;
    for (int i = 0; i < add; ++i) {
      ASSERT_GE(m_mixer->playClip(clips[size_t(i % 5)], 1.f, true, i % 8), 0);
      ++perClip[i % 5];
    }
    live += add;
    // One-shot instances of another clip: heard in one buffer, ended in the next.
    for (int i = 0; i < round % 4; ++i) m_mixer->playClip(one, 1.f, false, 0);
    // round % 5 is 4 inside this branch, so it is always clips[4] that is stopped. All of its
    // instances are taken off the live count.
    if (round % 5 == 4) {
      m_mixer->stopClip(clips[size_t(round % 5)]);
      live -= perClip[round % 5];
      perClip[round % 5] = 0;
    }
    // One-shot instances of the one-sample clip are heard only in the first sample of their
    // buffer, so mixed[0] adds them to the live count and mixed[2] shows the looping instances
    // alone.
    const std::vector<int> mixed = mix16(1, 3);
    EXPECT_EQ(mixed[0], live + round % 4);
    EXPECT_EQ(mixed[2], live);
  }
}
