// Fuzz target of a clip played through audio::AudioMixer: the input's first byte picks
// the file's kind (wav, mp3 or raw data by the name's suffix) and the output's format,
// the rest is the file. A clip that opens is played on two tracks, once looping, and
// mixed into 16-bit and 8-bit buffers; reader failures only end an instance.

#include "FuzzFiles.h"

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::uint8_t pick = data[0];
  static const char* const NAMES[] = {"clip.wav", "clip.MP3", "clip.raw"};
  const std::string path = fuzzfiles::write(NAMES[pick % 3], data + 1, size - 1);
  lang::Ptr<audio::AudioClip> clip;
  try {
    clip = new audio::AudioClip(nullptr, lang::String(path.c_str()));
  } catch (const io::IOException&) {
    return 0;
  } catch (const lang::Exception&) {
    return 0;
  }

  const audio::AudioConfiguration config((pick >> 2) % 2 + 1, 16, 22050);
  lang::Ptr<audio::AudioMixer> mixer = new audio::AudioMixer;
  mixer->start();
  mixer->playClip(clip, 1.f, false, 0);
  const int looping = mixer->playClip(clip, 0.5f + float(pick >> 4), true, 3);
  std::vector<std::uint8_t> out(2048 + 16, 0);
  for (int round = 0; round < 24; ++round) {
    out[2048] = 0x5A;
    if (round % 3 == 2)
      mixer->mixUnlimited8(audio::AudioConfiguration(config.channels, 8, 22050), out.data(), 1024 + 2 * round);
    else
      mixer->mixUnlimited16(config, out.data(), 2048 - 4 * round);
    if (out[2048] != 0x5A) std::abort();
    if (round == 12) mixer->setClipVolume(looping, 2.f);
  }
  mixer->stopClips();
  mixer->mixUnlimited16(config, out.data(), 64);
  mixer->stop();
  return 0;
}
