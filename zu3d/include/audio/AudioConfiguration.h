#ifndef AUDIO_AUDIOCONFIGURATION_H
#define AUDIO_AUDIOCONFIGURATION_H

namespace audio {

/// The sample format of a sound output or input: channels, bits per sample and
/// samples per second, in this order. A plain value; the output and the input check it
/// (1 or 2 channels, 8 or 16 bits, one of twelve rates from 8000 to 96000 Hz). The
/// all-zero configuration describes a raw file of unknown layout.
class AudioConfiguration {
 public:
  /// 0 channels, 0 bits, 0 samples per second.
  AudioConfiguration() : channels(0), bitsPerSample(0), samplesPerSecond(0) {}
  AudioConfiguration(int channels, int bitsPerSample, int samplesPerSecond)
      : channels(channels), bitsPerSample(bitsPerSample), samplesPerSecond(samplesPerSecond) {}

  int channels;          // interleaved channels per sample frame
  int bitsPerSample;     // width of one channel's sample
  int samplesPerSecond;  // sample frames per second
};

}  // namespace audio

#endif
