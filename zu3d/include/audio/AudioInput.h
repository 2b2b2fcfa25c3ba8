#ifndef AUDIO_AUDIOINPUT_H
#define AUDIO_AUDIOINPUT_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace audio {

class AudioInputImpl;

/// The audio input. It checks its configuration and records nothing: starting and
/// stopping it have no effect.
class AudioInput : public lang::Object {
 public:
  /// Checks the configuration like AudioOutput, with the texts "Unsupported count of
  /// channels while creating AudioInput", "Unsupported bits per sample while creating
  /// AudioInput" and "Unsupported samples per second while creating AudioInput".
  explicit AudioInput(const AudioConfiguration& config);
  ~AudioInput() override;

  /// Returns true.
  bool startInput();
  void stopInput();

 private:
  lang::Ptr<AudioInputImpl> m_impl;  // the checked configuration, owned

  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;
};

}  // namespace audio

#endif
