/*
 * Builds the audio input, which only checks and keeps its configuration.
 */
#include "AudioInputImpl.h"

#include "ConfigurationCheck.h"

namespace audio {

AudioInputImpl::AudioInputImpl(const AudioConfiguration& config) : m_config(config) {
  checkConfiguration(config, "AudioInput");
}

}  // namespace audio
