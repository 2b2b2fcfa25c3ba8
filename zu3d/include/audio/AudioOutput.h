#ifndef AUDIO_AUDIOOUTPUT_H
#define AUDIO_AUDIOOUTPUT_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace audio {

class AudioClip;
class AudioOutputImpl;

/// The game's sound output: the software mixer with its eight tracks, streamed to the
/// machine's default sound device. Created stopped.
///
/// Every call comes from the game's main thread, and stopOutput (like the destruction
/// of a running output) from the thread that started it. While the output runs, a
/// refill thread of its own mixes and queues the sound, at most six buffers of 25 to
/// 50 ms ahead: a clip started now is heard after the buffers already queued.
///
/// Without a sound device the output stays silent: startOutput returns false, the
/// mixer stays stopped and playClip returns -1.
class AudioOutput : public lang::Object {
 public:
  /// Checks the configuration (1 or 2 channels, 8 or 16 bits, one of the rates 8000,
  /// 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000) and
  /// opens the default device. A refused configuration throws lang::Exception
  /// "Unsupported count of channels while creating AudioOutput", "Unsupported bits
  /// per sample while creating AudioOutput" or "Unsupported samples per second while
  /// creating AudioOutput", checked in this order.
  explicit AudioOutput(const AudioConfiguration& config);
  /// Stops a running output, then closes the device.
  ~AudioOutput() override;

  /// Whether the output runs.
  bool isStarted() const;
  /// Starts the output, or does nothing when it runs; true when it runs afterwards,
  /// false when the device cannot play (the output then stays stopped).
  bool startOutput();
  /// Stops the output; nothing when it does not run. Playing and queued instances
  /// stay and go on after the next start; what was queued on the device and not yet
  /// heard is dropped.
  void stopOutput();

  /// The master volume, a gain of the device's sound; -1 until it was set or the
  /// output first started (it is then the device's maximum gain).
  float getMasterVolume() const;
  /// Stores the master volume kept within 0 and the device's maximum gain (NaN gives
  /// 0; before the first start the maximum is taken as 1) and applies it at once while
  /// the output runs, otherwise at the next start.
  void setMasterVolume(float volume);

  /// The mixer's operations; see AudioMixer. playClip returns -1 while the output is
  /// stopped. A track outside 0 to 7 throws lang::Exception
  /// "Track {0} out of bounds! Range [0-7]".
  int playClip(AudioClip* clip, float volume, bool loop, int track);
  void stopClip(AudioClip* clip);
  void stopClips();
  bool isClipPlaying(AudioClip* clip);
  void setClipVolume(int id, float volume);
  void setClipCountLimit(int track, int limit);
  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track);

 private:
  lang::Ptr<AudioOutputImpl> m_impl;  // all state, owned

  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
};

}  // namespace audio

#endif
