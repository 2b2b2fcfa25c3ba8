// The mixer and the mp3 decoder, as times real time on one core: seconds of sound
// produced per second of processor time. Allocations inside the timed loop are
// counted as well (bench/support/HeapCounter.h; -1 where a sanitizer owns the heap);
// the mix must make none once it has warmed up.
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Ptr.h>

#include "../support/HeapCounter.h"
#include "support/SoundWriters.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const int RATE = 44100;
const int BUFFER_BYTES = 8192;  // the output's buffer at 44100 Hz, 16-bit stereo

std::string dataDir() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/bench/")) + "/tests/data/audio";
}

// Eight one-second 16-bit stereo wav clips of different tones, in a temporary folder.
class WavClips {
 public:
  WavClips() {
    for (int c = 0; c < 8; ++c) {
      std::vector<int> s;
      for (int i = 0; i < RATE; ++i) {
        const int v = int(6000 * std::sin(2 * M_PI * (220 + 55 * c) * i / RATE));
        s.push_back(v);
        s.push_back(v);
      }
      const std::string path = m_dir / ("tone" + std::to_string(c) + ".wav");
      const zutest::Bytes file = zutest::wavFile(2, RATE, 16, zutest::pcm16(s));
      zutest::writeFile(path, std::string(file.begin(), file.end()));
      m_paths.push_back(path);
    }
  }
  const std::string& path(int i) const { return m_paths[size_t(i) % m_paths.size()]; }

 private:
  zutest::TempFolder m_dir;
  std::vector<std::string> m_paths;
};

void BM_mixUnlimited16(benchmark::State& state) {
  static WavClips clips;
  const int instances = int(state.range(0));
  std::vector<lang::Ptr<audio::AudioClip>> held;
  lang::Ptr<audio::AudioMixer> mixer = new audio::AudioMixer();
  mixer->start();
  for (int i = 0; i < instances; ++i) {
    if (i < 8) held.push_back(new audio::AudioClip(nullptr, clips.path(i).c_str()));
    mixer->playClip(held[size_t(i % 8)], .5f, true, i % 8);
  }
  const audio::AudioConfiguration config(2, 16, RATE);
  std::vector<unsigned char> out(BUFFER_BYTES);
  for (int i = 0; i < 4; ++i) mixer->mixUnlimited16(config, out.data(), BUFFER_BYTES);

  long long allocations = 0;
  for (auto _ : state) {
    const heapcount::Totals before = heapcount::totals();
    mixer->mixUnlimited16(config, out.data(), BUFFER_BYTES);
    const heapcount::Totals d = heapcount::since(before, heapcount::totals());
    allocations += d.programCalls + d.luaCalls + d.libraryCalls;
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds = double(BUFFER_BYTES / 4) / RATE;
  state.counters["x_realtime"] =
      benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_mix"] =
      heapcount::counting() ? double(allocations) / double(state.iterations()) : -1.0;
}
BENCHMARK(BM_mixUnlimited16)->Arg(1)->Arg(8)->Arg(32);

// Decoding the one-second mono mp3 fixture in requests of one output buffer, by one
// cursor from start to end over and over, or by two cursors half a clip apart taking
// turns, so that every request seeks.
void BM_mp3Decode(benchmark::State& state) {
  const int cursors = int(state.range(0));
  lang::Ptr<audio::AudioClip> clip =
      new audio::AudioClip(nullptr, (dataDir() + "/tone-mono-44k.mp3").c_str());
  std::vector<lang::Ptr<audio::AudioClipCursor>> at;
  for (int i = 0; i < cursors; ++i) {
    at.push_back(new audio::AudioClipCursor());
    at.back()->setPosition(i * RATE);  // bytes: half a second of 16-bit mono
  }
  std::vector<unsigned char> out(BUFFER_BYTES);
  long bytes = 0;
  int turn = 0;
  for (auto _ : state) {
    audio::AudioClipCursor* cursor = at[size_t(turn++ % cursors)];
    const int n = clip->getData(out.data(), BUFFER_BYTES, cursor);
    if (n == 0) cursor->setPosition(0);
    bytes += n;
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds = double(bytes) / (2.0 * clip->sampleRate() * clip->channels());
  state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_mp3Decode)->Arg(1)->Arg(2)->ArgName("cursors");

}  // namespace
