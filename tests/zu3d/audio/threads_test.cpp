// The game's thread and the mixing thread at the same time. These tests are meant
// for the ThreadSanitizer build as much as for the ordinary one.
#include "AudioTestSupport.h"

#include <audio/AudioClip.h>
#include <audio/AudioMixer.h>
#include <audio/AudioOutput.h>
#include <lang/Functor.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/System.h>
#include <lang/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>

using namespace audiotest;
using audio::AudioClip;

namespace {

// The clips the game plays: wav and mp3, mono and stereo, short and long.
struct ClipFiles {
  TempDir dir;
  std::vector<std::string> paths;
  ClipFiles() {
    std::vector<int> s;
    for (int i = 0; i < 3000; ++i) s.push_back((i * 37) % 2000 - 1000);
    writeFile(dir / "long.wav", wavFile(2, 44100, 16, pcm16(s)));
    writeFile(dir / "short.wav", wavFile(1, 44100, 16, pcm16({1, 2, 3, 4, 5})));
    Bytes empty = riffHeader();
    putChunk(empty, "fmt ", 16, fmtBody(1, 1, 44100, 16));
    putChunk(empty, "data", 0, {});
    writeFile(dir / "empty.wav", empty);
    writeFile(dir / "mono.mp3", readFile(dataDir() + "/tone-mono-44k.mp3"));
    writeFile(dir / "stereo.mp3", readFile(dataDir() + "/tone-stereo-22k.mp3"));
    for (const char* name : {"long.wav", "short.wav", "empty.wav", "mono.mp3", "stereo.mp3"})
      paths.push_back(dir / name);
  }
};

// Any of the game's calls to the mixer or output, chosen at random. Clips are also
// created and dropped while instances of them play, and texts are made, as the game
// does, so that the mixing thread's hands-off rules are exercised.
template <class Target>
void gameStep(Target& target, std::vector<lang::Ptr<AudioClip>>& clips, const ClipFiles& files,
              std::mt19937& random) {
  const float volumes[] = {0.f, .5f, 1.f, 2.f, -1.f, std::numeric_limits<float>::quiet_NaN()};
  AudioClip* clip = clips[random() % clips.size()];
  const int track = int(random() % 8);
  switch (random() % 11) {
    case 0:
    case 1:
      target.playClip(clip, volumes[random() % 6], random() % 2 == 0, track);
      break;
    case 2:
      target.stopClip(clip);
      break;
    case 3:
      if (random() % 10 == 0) target.stopClips();
      break;
    case 4:
      target.isClipPlaying(clip);
      break;
    case 5:
      target.setClipVolume(int(random() % 200), volumes[random() % 6]);
      break;
    case 6:
      target.setClipCountLimit(track, int(random() % 8) - 1);
      break;
    case 7:
      target.setTrackVolume(volumes[random() % 6], track);
      break;
    case 8:
      target.getTrackVolume(track);
      break;
    case 9: {
      const size_t k = random() % clips.size();
      const lang::String name(files.paths[k % files.paths.size()].c_str());
      clips[k] = new AudioClip(nullptr, name + "");
      break;
    }
    default:
      lang::String text = lang::String("instances: ") + lang::String("x");
      (void)text.length();
      break;
  }
}

class MixingThread {
 public:
  explicit MixingThread(audio::AudioMixer& mixer) : m_mixer(mixer), m_stop(false) {
    m_thread = new lang::Thread(lang::Functor(
        new lang::Func1<void, void (MixingThread::*)(), MixingThread*>(&MixingThread::run, this)));
  }
  ~MixingThread() {
    m_stop = true;
    m_thread = nullptr;
  }
  int buffers() const { return m_buffers; }

 private:
  void run() {
    unsigned char out[8192];
    const audio::AudioConfiguration config(2, 16, 44100);
    while (!m_stop) {
      m_mixer.mixUnlimited16(config, out, sizeof out);
      ++m_buffers;
    }
  }

  audio::AudioMixer& m_mixer;
  std::atomic<bool> m_stop;
  std::atomic<int> m_buffers{0};
  lang::Ptr<lang::Thread> m_thread;
};

std::int64_t elapsedMs(std::int64_t since) {
  return (lang::System::currentTimeMicros() - since) / 1000;
}

}  // namespace

// The mixer alone, mixing without pause on a second thread: the densest interleaving.
TEST(AudioThreadsTest, GameCallsEveryMixerOperationWhileMixing) {
  ClipFiles files;
  std::vector<lang::Ptr<AudioClip>> clips;
  for (const std::string& p : files.paths) clips.push_back(new AudioClip(nullptr, p.c_str()));
  lang::Ptr<audio::AudioMixer> mixer = new audio::AudioMixer();
  mixer->start();
  std::mt19937 random(11);
  {
    MixingThread mixing(*mixer);
    const std::int64_t start = lang::System::currentTimeMicros();
    int steps = 0;
    while (elapsedMs(start) < 700 || mixing.buffers() < 50) {
      gameStep(*mixer, clips, files, random);
      if (++steps % 200 == 0) mixer->getPlayingClipCount(int(random() % 8));
    }
  }
  mixer = nullptr;
  for (auto& clip : clips) EXPECT_EQ(clip->references(), 1);
}

// The whole output with its refill thread on the device, stopped and restarted on
// the way.
TEST(AudioThreadsTest, GameCallsEveryOutputOperationWhileTheRefillThreadRuns) {
  ClipFiles files;
  std::vector<lang::Ptr<AudioClip>> clips;
  for (const std::string& p : files.paths) clips.push_back(new AudioClip(nullptr, p.c_str()));
  std::mt19937 random(5);
  {
    audio::AudioOutput out({2, 16, 44100});
    ASSERT_TRUE(out.startOutput());
    const std::int64_t start = lang::System::currentTimeMicros();
    for (int step = 0; elapsedMs(start) < 1000; ++step) {
      gameStep(out, clips, files, random);
      if (step % 7 == 0) out.setMasterVolume(float(random() % 3) * .5f);
      if (step % 997 == 996) {
        out.stopOutput();
        ASSERT_TRUE(out.startOutput());
      }
      if (step % 50 == 0) lang::Thread::sleep(1);
    }
  }
  for (auto& clip : clips) EXPECT_EQ(clip->references(), 1);
}
