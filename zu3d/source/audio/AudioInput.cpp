/*
 * Builds an AudioInputImpl from the configuration; startInput always reports success, and
 * stopInput does nothing.
 */
#include <audio/AudioInput.h>

#include "openal/AudioInputImpl.h"

namespace audio {

AudioInput::AudioInput(const AudioConfiguration& config) : m_impl(new AudioInputImpl(config)) {}

AudioInput::~AudioInput() {}

bool AudioInput::startInput() {
  return true;
}

void AudioInput::stopInput() {}

}  // namespace audio
