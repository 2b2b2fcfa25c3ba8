#ifndef AUDIO_OPENAL_CONFIGURATIONCHECK_H
#define AUDIO_OPENAL_CONFIGURATIONCHECK_H

#include <audio/AudioConfiguration.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace audio {

/// Throws lang::Exception for the first field of the configuration that the device
/// side does not take: channels 1 or 2, bits 8 or 16, one of twelve rates. owner
/// ("AudioOutput", "AudioInput") ends the message.
inline void checkConfiguration(const AudioConfiguration& config, const char* owner) {
  static const int rates[] = {8000,  11025, 12000, 16000, 22050, 24000,
                              32000, 44100, 48000, 64000, 88200, 96000};
  if (config.channels != 1 && config.channels != 2) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported count of channels while creating {0}", owner)));
  }
  if (config.bitsPerSample != 8 && config.bitsPerSample != 16) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported bits per sample while creating {0}", owner)));
  }
  for (int rate : rates) {
    if (config.samplesPerSecond == rate) return;
  }
  lang::throwError(lang::Exception(
      lang::Format("Unsupported samples per second while creating {0}", owner)));
}

}  // namespace audio

#endif
