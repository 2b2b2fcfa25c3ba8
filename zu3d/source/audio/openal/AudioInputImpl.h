#ifndef AUDIO_OPENAL_AUDIOINPUTIMPL_H
#define AUDIO_OPENAL_AUDIOINPUTIMPL_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>

namespace audio {

/// The audio input of this platform: it keeps its checked configuration and records
/// nothing.
class AudioInputImpl : public lang::Object {
 public:
  /// Throws lang::Exception for a configuration the input does not take.
  explicit AudioInputImpl(const AudioConfiguration& config);

 private:
  AudioConfiguration m_config;  // as checked; not used further
};

}  // namespace audio

#endif
