// The sample's sounds, synthesised: short effects, three seamless rolling loops and an
// eight-second music loop (four bars at 120 beats a minute over C, A minor, F and G).
// Everything is 16-bit mono at 22050 Hz, the rate the game opens its sound output at;
// the build encodes the music to mp3 with lame.
#include "Generate.h"

#include <tools/Files.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sample {

namespace {

const int RATE = 22050;
const float PI = 3.14159265f;

using Samples = std::vector<float>;

// A repeatable noise source, -1..1.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  float next() {
    m_state = m_state * 1664525u + 1013904223u;
    return float(m_state >> 8) / float(1u << 23) - 1.f;
  }

 private:
  std::uint32_t m_state;
};

Samples silence(float seconds) { return Samples(std::size_t(seconds * RATE), 0.f); }

float time(std::size_t i) { return float(i) / float(RATE); }

// Attack then exponential decay.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

float midiFrequency(int note) { return 440.f * std::pow(2.f, float(note - 69) / 12.f); }

void writeWav(const std::string& path, const Samples& samples) {
  std::string data;
  for (float s : samples) {
    const float clipped = s < -1.f ? -1.f : (s > 1.f ? 1.f : s);
    const auto v = std::int16_t(std::lround(clipped * 32767.f));
    data.push_back(char(v & 0xFF));
    data.push_back(char((v >> 8) & 0xFF));
  }
  auto u32 = [](std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
  };
  auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  std::string wav = "RIFF" + u32(std::uint32_t(36 + data.size())) + "WAVE";
  wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(RATE) + u32(RATE * 2) + u16(2) + u16(16);
  wav += "data" + u32(std::uint32_t(data.size())) + data;
  tools::writeFile(path, wav);
}

// ---- Effects ---------------------------------------------------------------------------

Samples fling() {
  // A whoosh: noise through a resonant band that sweeps down.
  Samples out = silence(0.3f);
  Noise noise(1);
  float low = 0.f, band = 0.f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    const float f = 2.f * std::sin(PI * (1800.f - 4000.f * t) / RATE);
    const float high = noise.next() - low - 0.4f * band;
    band += f * high;
    low += f * band;
    out[i] = band * 0.5f * std::sin(PI * t / 0.3f);
  }
  return out;
}

Samples stretch() {
  // A creak: a buzzing tone with a wobble.
  Samples out = silence(0.18f);
  float phase = 0.f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    phase += (110.f + 25.f * std::sin(2.f * PI * 30.f * t)) / RATE;
    const float saw = 2.f * (phase - std::floor(phase)) - 1.f;
    out[i] = saw * 0.18f * envelope(t, 0.02f, 0.08f);
  }
  return out;
}

// A struck body: a few decaying partials and a click of noise.
Samples knock(float frequency, float decay, float brightness, std::uint32_t seed, float seconds) {
  Samples out = silence(seconds);
  Noise noise(seed);
  const float partials[3] = {1.f, 2.76f, 5.4f};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    float v = 0.f;
    for (int p = 0; p < 3; ++p)
      v += std::sin(2.f * PI * frequency * partials[p] * t) * std::exp(-t / (decay / float(p + 1))) *
           (p == 0 ? 1.f : brightness);
    v += noise.next() * std::exp(-t / 0.006f) * 0.6f;
    out[i] = v * 0.45f;
  }
  return out;
}

Samples crack() {
  // Splintering: bursts of noise, each fainter.
  Samples out = silence(0.4f);
  Noise noise(7);
  const float starts[4] = {0.f, 0.05f, 0.11f, 0.2f};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    float v = 0.f;
    for (int b = 0; b < 4; ++b)
      if (t >= starts[b]) v += std::exp(-(t - starts[b]) / 0.025f) * (1.f - 0.2f * float(b));
    out[i] = noise.next() * v * 0.5f;
  }
  return out;
}

Samples pop() {
  // A rising blip.
  Samples out = silence(0.22f);
  float phase = 0.f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    phase += (380.f + 2600.f * t) / RATE;
    out[i] = std::sin(2.f * PI * phase) * 0.5f * envelope(t, 0.005f, 0.06f);
  }
  return out;
}

Samples click() {
  Samples out = silence(0.05f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = time(i);
    out[i] = std::sin(2.f * PI * 1500.f * t) * 0.35f * std::exp(-t / 0.008f);
  }
  return out;
}

// Notes one after another, each a bell: a sine and its octave, decaying.
Samples tune(const std::vector<int>& notes, float step, float decay) {
  Samples out = silence(step * float(notes.size()) + decay * 3.f);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const float f = midiFrequency(notes[n]);
    const std::size_t start = std::size_t(step * float(n) * RATE);
    for (std::size_t i = start; i < out.size(); ++i) {
      const float t = time(i - start);
      out[i] += (std::sin(2.f * PI * f * t) + 0.3f * std::sin(4.f * PI * f * t)) * 0.3f * envelope(t, 0.005f, decay);
    }
  }
  return out;
}

// ---- Rolling loops ---------------------------------------------------------------------

// Low rumbling noise with bumps every 1/bumps seconds, one second long, its end
// crossfaded into its start so that it loops without a seam.
Samples rolling(float cutoff, float bumps, float bumpDepth, float level, std::uint32_t seed) {
  const std::size_t length = RATE;
  const std::size_t fade = RATE / 8;
  Samples raw(length + fade);
  Noise noise(seed);
  float low = 0.f;
  const float a = 1.f - std::exp(-2.f * PI * cutoff / RATE);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    low += a * (noise.next() - low);
    raw[i] = low;
  }
  Samples out(length);
  for (std::size_t i = 0; i < length; ++i) {
    float v = raw[i + fade];
    if (i >= length - fade) {
      const float w = float(i - (length - fade)) / float(fade);
      v = v * (1.f - w) + raw[i + fade - length] * w;
    }
    const float bump = 1.f - bumpDepth * 0.5f * (1.f + std::cos(2.f * PI * bumps * time(i)));
    out[i] = v * bump * level;
  }
  return out;
}

// ---- Music -----------------------------------------------------------------------------

Samples music() {
  const float beat = 0.5f;  // 120 beats a minute
  Samples out = silence(16 * beat);
  auto add = [&](float start, float seconds, const std::function<float(float)>& voice) {
    const std::size_t first = std::size_t(start * RATE);
    const std::size_t count = std::size_t(seconds * RATE);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) out[first + i] += voice(time(i));
  };
  // C, A minor, F, G: a bar each, as MIDI notes (root, third, fifth).
  const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
  for (int bar = 0; bar < 4; ++bar) {
    const float barStart = float(bar) * 4.f * beat;
    // Bass on every beat: root, root, fifth, root.
    const int bass[4] = {chords[bar][0] - 12, chords[bar][0] - 12, chords[bar][2] - 12, chords[bar][0] - 12};
    for (int b = 0; b < 4; ++b) {
      const float f = midiFrequency(bass[b]);
      add(barStart + float(b) * beat, beat, [=](float t) {
        const float tri = 2.f / PI * std::asin(std::sin(2.f * PI * f * t));
        return tri * 0.28f * envelope(t, 0.01f, 0.25f) * (t < beat - 0.02f ? 1.f : 0.f);
      });
    }
    // A soft pad of the chord, the whole bar.
    for (int n = 0; n < 3; ++n) {
      const float f = midiFrequency(chords[bar][n] + 12);
      add(barStart, 4.f * beat, [=](float t) {
        const float fadeOut = std::min(1.f, (4.f * beat - t) / 0.05f);
        return (std::sin(2.f * PI * f * t) + 0.2f * std::sin(6.f * PI * f * t)) * 0.05f * std::min(1.f, t / 0.1f) * fadeOut;
      });
    }
    // Drums: a kick on beats 1 and 3, a hat on each off-beat.
    for (int b = 0; b < 4; b += 2) {
      add(barStart + float(b) * beat, 0.2f, [](float t) {
        return std::sin(2.f * PI * (60.f + 90.f * std::exp(-t / 0.03f)) * t) * 0.35f * std::exp(-t / 0.08f);
      });
    }
    for (int b = 0; b < 4; ++b) {
      Noise noise(std::uint32_t(100 + bar * 4 + b));
      add(barStart + (float(b) + 0.5f) * beat, 0.05f, [noise](float t) mutable {
        return noise.next() * 0.06f * std::exp(-t / 0.012f);
      });
    }
  }
  // The tune: eighth notes from the C major pentatonic scale, one line per bar.
  const int melody[4][8] = {{72, 76, 79, 76, 74, 72, 74, 76},
                            {76, 74, 72, 69, 72, 74, 72, 69},
                            {69, 72, 74, 77, 76, 74, 72, 74},
                            {74, 76, 79, 81, 79, 76, 74, 71}};
  for (int bar = 0; bar < 4; ++bar) {
    for (int n = 0; n < 8; ++n) {
      const float f = midiFrequency(melody[bar][n]);
      add((float(bar) * 8.f + float(n)) * beat * 0.5f, beat * 0.5f, [=](float t) {
        const float cut = std::min(1.f, (beat * 0.5f - t) / 0.01f);
        return (std::sin(2.f * PI * f * t) + 0.25f * std::sin(4.f * PI * f * t)) * 0.12f * envelope(t, 0.005f, 0.18f) * cut;
      });
    }
  }
  return out;
}

}  // namespace

void makeSounds(const std::string& out) {
  const std::string audio = tools::joinPath(out, "audio");
  tools::makeFolders(audio);
  auto save = [&](const char* name, const Samples& samples) {
    writeWav(tools::joinPath(audio, std::string(name) + ".wav"), samples);
  };
  save("fling", fling());
  save("stretch", stretch());
  save("hit_wood", knock(210.f, 0.05f, 0.5f, 3, 0.15f));
  save("hit_rock", knock(640.f, 0.03f, 0.8f, 4, 0.12f));
  save("hit_ice", knock(1500.f, 0.08f, 0.6f, 5, 0.2f));
  save("break", crack());
  save("pop", pop());
  save("click", click());
  save("win", tune({60, 64, 67, 72, 76}, 0.11f, 0.25f));
  save("lose", tune({67, 63, 60, 55}, 0.16f, 0.3f));
  save("wood_rolling", rolling(180.f, 6.f, 0.5f, 1.2f, 10));
  save("rock_rolling", rolling(420.f, 11.f, 0.3f, 1.0f, 11));
  save("light_rolling", rolling(1600.f, 16.f, 0.6f, 0.5f, 12));
  writeWav(tools::joinPath(out, "music.wav"), music());
}

}  // namespace sample
