// The OpenAL sound output and the audio input, run on OpenAL Soft's wave-file
// backend (see AudioTestSupport).
#include "AudioTestSupport.h"

#include "../../../zu3d/source/audio/openal/AudioOutputImpl.h"

#include <audio/AudioClip.h>
#include <audio/AudioInput.h>
#include <audio/AudioOutput.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace audiotest;
using audio::AudioClip;
using audio::AudioConfiguration;
using audio::AudioOutput;

namespace {

// A sine tone as 16-bit samples, the same in every channel.
Bytes tone(int channels, int rate, double seconds, double freq, double amplitude) {
  std::vector<int> s;
  const int frames = int(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    const int v = int(amplitude * std::sin(2 * M_PI * freq * i / rate));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return pcm16(s);
}

}  // namespace

TEST(AudioOutputTest, ConfigurationsAreCheckedInOrder) {
  struct Case {
    AudioConfiguration config;
    const char* problem;  // null: accepted
  } cases[] = {
      {{3, 16, 44100}, "count of channels"},
      {{0, 16, 44100}, "count of channels"},
      {{2, 12, 44100}, "bits per sample"},
      {{1, 24, 44100}, "bits per sample"},
      {{2, 16, 44000}, "samples per second"},
      {{2, 16, 0}, "samples per second"},
      {{3, 12, 44000}, "count of channels"},
      {{1, 12, 44000}, "bits per sample"},
      {{1, 8, 8000}, nullptr},
      {{2, 16, 96000}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.config.channels << "/" << c.config.bitsPerSample << "/"
                                    << c.config.samplesPerSecond);
    const std::string what = c.problem ? std::string("Unsupported ") + c.problem : "";
    EXPECT_EQ(failureOf([&] { AudioOutput out(c.config); }),
              what.empty() ? "" : "lang: " + what + " while creating AudioOutput");
    EXPECT_EQ(failureOf([&] { audio::AudioInput in(c.config); }),
              what.empty() ? "" : "lang: " + what + " while creating AudioInput");
  }
}

TEST(AudioOutputTest, EveryAcceptedFormatHasPowerOfTwoBuffersOf25To50Ms) {
  const struct {
    AudioConfiguration config;
    int bytes;
  } examples[] = {
      {{2, 16, 44100}, 8192}, {{2, 16, 22050}, 4096}, {{2, 16, 48000}, 8192}, {{1, 8, 8000}, 256}};
  for (const auto& e : examples) {
    EXPECT_EQ(audio::AudioOutputImpl::bufferSizeFor(e.config), e.bytes);
  }
  for (int channels : {1, 2}) {
    for (int bits : {8, 16}) {
      for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200,
                       96000}) {
        SCOPED_TRACE(testing::Message() << channels << "/" << bits << "/" << rate);
        const int frame = channels * bits / 8;
        const int bytes = audio::AudioOutputImpl::bufferSizeFor({channels, bits, rate});
        EXPECT_EQ(bytes & (bytes - 1), 0);
        EXPECT_EQ(bytes % frame, 0);
        const double ms = 1000.0 * bytes / frame / rate;
        EXPECT_GE(ms, 25.0);
        EXPECT_LE(ms, 51.0);
      }
    }
  }
}

TEST(AudioOutputTest, MasterVolumeIsStoredClampedAndAppliedAtStart) {
  AudioOutput out({2, 16, 44100});
  EXPECT_EQ(out.getMasterVolume(), -1.f);
  ASSERT_TRUE(out.startOutput());
  const float maxGain = out.getMasterVolume();
  EXPECT_GT(maxGain, 0.f);
  out.stopOutput();

  const std::pair<float, float> cases[] = {
      {.5f, .5f}, {0.f, 0.f}, {-2.f, 0.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f},
      {maxGain * 10, maxGain}, {maxGain, maxGain}};
  for (bool running : {false, true}) {
    if (running) {
      ASSERT_TRUE(out.startOutput());
    }
    for (const auto& c : cases) {
      out.setMasterVolume(c.first);
      EXPECT_EQ(out.getMasterVolume(), c.second) << c.first << " running " << running;
    }
  }
  out.setMasterVolume(.25f);
  out.stopOutput();
  EXPECT_EQ(out.getMasterVolume(), .25f);
  ASSERT_TRUE(out.startOutput());
  EXPECT_EQ(out.getMasterVolume(), .25f);
}

TEST(AudioOutputTest, StartStopAndRestartKeepThePlayingInstances) {
  TempDir dir;
  writeFile(dir / "loop.wav", wavFile(2, 44100, 16, tone(2, 44100, .2, 440, 8000)));
  writeFile(dir / "short.wav", wavFile(2, 44100, 16, tone(2, 44100, .05, 440, 8000)));
  lang::Ptr<AudioClip> loop = new AudioClip(nullptr, (dir / "loop.wav").c_str());
  lang::Ptr<AudioClip> shortClip = new AudioClip(nullptr, (dir / "short.wav").c_str());

  AudioOutput out({2, 16, 44100});
  EXPECT_FALSE(out.isStarted());
  EXPECT_EQ(out.playClip(loop, 1.f, true, 0), -1);  // the mixer is stopped with it
  out.stopOutput();                                  // harmless
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(out.startOutput());
    EXPECT_TRUE(out.isStarted());
    EXPECT_TRUE(out.startOutput());
    if (cycle == 0) {
      EXPECT_EQ(out.playClip(loop, 1.f, true, 0), 0);
    }
    // The refill thread mixes: a 50 ms clip started now ends.
    ASSERT_GE(out.playClip(shortClip, 1.f, false, 1), 0);
    EXPECT_TRUE(zutest::waitUntil([&] { return !out.isClipPlaying(shortClip); }, [] { lang::Thread::sleep(10); }));
    EXPECT_TRUE(out.isClipPlaying(loop));
    out.stopOutput();
    EXPECT_FALSE(out.isStarted());
    EXPECT_TRUE(out.isClipPlaying(loop));
    EXPECT_EQ(out.playClip(shortClip, 1.f, false, 1), -1);
  }
  // The facade forwards tracks to the mixer, with its checks.
  out.setTrackVolume(.5f, 7);
  EXPECT_EQ(out.getTrackVolume(7), .5f);
  EXPECT_EQ(failureOf([&] { out.setClipCountLimit(8, 1); }), "lang: Track 8 out of bounds! Range [0-7]");
}

TEST(AudioOutputTest, EightBitAndMonoOutputsRun) {
  TempDir dir;
  Bytes data;
  for (int i = 0; i < 400; ++i) data.push_back((i * 5) & 0xff);
  writeFile(dir / "eight.wav", wavFile(1, 8000, 8, data));
  lang::Ptr<AudioClip> clip = new AudioClip(nullptr, (dir / "eight.wav").c_str());
  for (const AudioConfiguration& config :
       {AudioConfiguration(1, 8, 8000), AudioConfiguration(2, 8, 22050),
        AudioConfiguration(1, 16, 11025)}) {
    SCOPED_TRACE(testing::Message() << config.channels << "/" << config.bitsPerSample << "/"
                                    << config.samplesPerSecond);
    AudioOutput out(config);
    ASSERT_TRUE(out.startOutput());
    // The refill thread mixes in this format: a 50 ms clip started now ends.
    ASSERT_GE(out.playClip(clip, 1.f, false, 0), 0);
    EXPECT_TRUE(zutest::waitUntil([&] { return !out.isClipPlaying(clip); }, [] { lang::Thread::sleep(10); }));
    out.stopOutput();
  }
}

// The game goes on without a sound device. OpenAL Soft picks its backends once per
// process, so this runs in a child process that allows none.
TEST(AudioOutputTest, WithoutADeviceTheOutputIsSilent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        const bool silent = [] {
          TempDir dir;
          writeFile(dir / "a.wav", wavFile(1, 8000, 16, pcm16({1, 2, 3})));
          lang::Ptr<AudioClip> clip = new AudioClip(nullptr, (dir / "a.wav").c_str());
          AudioOutput out({2, 16, 44100});
          out.setMasterVolume(.5f);
          const bool ok = !out.startOutput() && !out.isStarted() &&
                          out.playClip(clip, 1.f, false, 0) == -1 &&
                          !out.isClipPlaying(clip) && out.getMasterVolume() == .5f;
          out.stopOutput();
          return ok;
        }();
        std::exit(silent ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

namespace {

// The 16-bit samples of the wav file that OpenAL Soft writes, all channels interleaved,
// as far as they are in the file: it is read while the device still writes it, so its
// chunk sizes are not trusted (the data chunk's is only filled in when the device
// closes). channels and rate are 0 while the format is not in the file yet.
std::vector<int> writtenSamples(const std::string& path, int* channels, int* rate) {
  *channels = 0;
  *rate = 0;
  const Bytes file = readFile(path);
  size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const std::string id(file.begin() + long(pos), file.begin() + long(pos) + 4);
    const size_t length = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 |
                          size_t(file[pos + 7]) << 24;
    const size_t body = pos + 8;
    if (id == "data") {
      const size_t end = std::min(file.size(), body + length);
      return samples16(Bytes(file.begin() + long(body), file.begin() + long(end)));
    }
    if (body + length > file.size()) break;  // not all written yet
    if (id == "fmt " && length >= 16) {
      EXPECT_EQ(file[body + 14], 16);
      *channels = file[body + 2];
      *rate = int(file[body + 4] | file[body + 5] << 8 | file[body + 6] << 16);
    }
    pos = body + length;
  }
  return {};
}

int peak(const std::vector<int>& s, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

}  // namespace

// A tone played through the device is in the written file while it plays, and the
// output falls silent once stopClips has taken effect. The device writes the file at
// its own pace, so the test goes by what is in the file, never by the clock.
TEST(AudioOutputTest, PlaysThroughTheDeviceAndFallsSilentAfterStopClips) {
  TempDir dir;
  writeFile(dir / "tone.wav", wavFile(2, 44100, 16, tone(2, 44100, .25, 440, 12000)));
  const size_t perSecond = 2 * 44100;  // samples, both channels
  int channels = 0;
  int rate = 0;
  std::vector<int> s;
  auto read = [&] { s = writtenSamples(waveOutputPath(), &channels, &rate); };
  auto pause = [] { lang::Thread::sleep(10); };
  size_t stoppedAt = 0;  // samples in the file when the clips were stopped
  {
    lang::Ptr<AudioClip> clip = new AudioClip(nullptr, (dir / "tone.wav").c_str());
    AudioOutput out({2, 16, 44100});
    ASSERT_TRUE(out.startOutput());
    ASSERT_EQ(out.playClip(clip, 1.f, true, 0), 0);
    ASSERT_TRUE(zutest::waitUntil(
        [&] {
          read();
          return peak(s, 0, s.size()) > 6000;
        },
        pause));
    out.stopClips();
    read();
    stoppedAt = s.size();
    // A second of sound after the stop. At most seven buffers of 46 ms of the tone can
    // still come: the six queued ahead and the one the refill thread may be mixing.
    ASSERT_TRUE(zutest::waitUntil(
        [&] {
          read();
          return s.size() >= stoppedAt + perSecond;
        },
        pause));
    out.stopOutput();
  }
  read();  // whole now, its sizes filled in
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, 44100);
  ASSERT_GE(s.size(), stoppedAt + perSecond);
  EXPECT_GT(peak(s, 0, stoppedAt), 6000);
  // The last quarter of that second came long after the stop had taken effect.
  EXPECT_LT(peak(s, stoppedAt + perSecond * 3 / 4, s.size()), 64);
}

TEST(AudioInputTest, StartsAndStopsWithoutEffect) {
  audio::AudioInput in({1, 16, 22050});
  EXPECT_TRUE(in.startInput());
  in.stopInput();
  EXPECT_TRUE(in.startInput());
}
