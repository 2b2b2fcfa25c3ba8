// The OpenAL side of the sound output: device, context, one source, six streaming
// buffers and the refill thread.
//
// Every OpenAL result that matters is checked: no device or no context makes a silent
// output whose start fails, a start that cannot get its source and buffers gives
// everything back and fails, and values read back start from safe defaults and are
// kept within their ranges. Error states are looked at on the main thread only: the
// refill thread validates what it gets instead, since the error flag is shared.
#include "AudioOutputImpl.h"

#include "ConfigurationCheck.h"
#include "DefaultDevice.h"

#include <lang/Functor.h>

#include <cfloat>

namespace audio {

namespace {

// Polls of the source's state while it comes to a stop, one millisecond apart.
// OpenAL stops a source at once; this only keeps a misbehaving device from holding
// the game.
const int STOP_POLLS = 200;

// Undoes a half-made start unless dismissed.
class StartGuard {
 public:
  explicit StartGuard(AudioOutputImpl* output, void (*undo)(AudioOutputImpl*))
      : m_output(output), m_undo(undo) {}
  ~StartGuard() {
    if (m_output) m_undo(m_output);
  }
  void dismiss() { m_output = nullptr; }

 private:
  AudioOutputImpl* m_output;
  void (*m_undo)(AudioOutputImpl*);
};

}  // namespace

AudioOutputImpl::AudioOutputImpl(const AudioConfiguration& config)
    : m_config(config),
      m_device(nullptr),
      m_context(nullptr),
      m_buffers(),
      m_source(0),
      m_format(AL_FORMAT_MONO8),
      m_masterVolume(-1.f),
      m_maxGain(1.f),
      m_bufferSize(0),
      m_started(false) {
  checkConfiguration(config, "AudioOutput");

  m_device = openDefaultDevice();
  if (m_device) {
    m_context = alcCreateContext(m_device, nullptr);
  }

  if (config.channels == 1) {
    m_format = config.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  } else {
    m_format = config.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  }
  m_bufferSize = bufferSizeFor(config);
  m_mixBuffer.resize(m_bufferSize, 0);
}

AudioOutputImpl::~AudioOutputImpl() {
  stopOutput();
  if (m_context) {
    if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
  }
  if (m_device) alcCloseDevice(m_device);
}

int AudioOutputImpl::bufferSizeFor(const AudioConfiguration& config) {
  const int frame = config.channels * (config.bitsPerSample / 8);
  int size = config.samplesPerSecond * frame / 40;
  if (size % frame != 0) size += frame - size % frame;
  int pow2 = 1;
  while (pow2 < size) pow2 <<= 1;
  return pow2;
}

void AudioOutputImpl::fillBuffer(ALuint buffer) {
  if (m_config.bitsPerSample == 8) {
    m_mixer.mixUnlimited8(m_config, m_mixBuffer.data(), m_bufferSize);
  } else {
    m_mixer.mixUnlimited16(m_config, m_mixBuffer.data(), m_bufferSize);
  }
  alBufferData(buffer, m_format, m_mixBuffer.data(), m_bufferSize, m_config.samplesPerSecond);
}

bool AudioOutputImpl::isOwnBuffer(ALuint buffer) const {
  for (ALuint own : m_buffers) {
    if (own != 0 && own == buffer) return true;
  }
  return false;
}

// Main thread; the refill thread is not running.
void AudioOutputImpl::releaseDeviceObjects() {
  if (m_source != 0) {
    alSourceStop(m_source);
    for (int i = 0; i < STOP_POLLS; ++i) {
      ALint state = AL_STOPPED;
      alGetSourcei(m_source, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) break;
      lang::Thread::sleep(1);
    }
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    m_source = 0;
  }
  for (ALuint& buffer : m_buffers) {
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    buffer = 0;
  }
  alGetError();
  m_mixer.stop();
  alcMakeContextCurrent(nullptr);
  alcSuspendContext(m_context);
}

bool AudioOutputImpl::startOutput() {
  if (m_started) return true;
  if (!m_device || !m_context) return false;
  if (!alcMakeContextCurrent(m_context)) return false;
  alcProcessContext(m_context);
  alGetError();

  m_started = true;
  m_mixer.start();
  StartGuard guard(this, [](AudioOutputImpl* o) {
    o->m_started = false;
    o->releaseDeviceObjects();
  });

  alGenBuffers(BUFFER_COUNT, m_buffers);
  if (alGetError() != AL_NO_ERROR) {
    for (ALuint& buffer : m_buffers) buffer = 0;
    return false;
  }
  alGenSources(1, &m_source);
  if (alGetError() != AL_NO_ERROR) {
    m_source = 0;
    return false;
  }

  ALfloat maxGain = 1.f;
  alGetSourcef(m_source, AL_MAX_GAIN, &maxGain);
  m_maxGain = maxGain > 0.f && maxGain <= FLT_MAX ? maxGain : 1.f;
  if (m_masterVolume < 0.f) m_masterVolume = m_maxGain;
  if (m_masterVolume > m_maxGain) m_masterVolume = m_maxGain;

  alSource3f(m_source, AL_POSITION, 0.f, 0.f, 0.f);
  alSource3f(m_source, AL_VELOCITY, 0.f, 0.f, 0.f);
  alSource3f(m_source, AL_DIRECTION, 0.f, 0.f, 0.f);
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.f);
  alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(m_source, AL_GAIN, m_masterVolume);

  for (ALuint buffer : m_buffers) fillBuffer(buffer);
  alSourceQueueBuffers(m_source, BUFFER_COUNT, m_buffers);
  alSourcePlay(m_source);
  if (alGetError() != AL_NO_ERROR) return false;

  m_stopMutex.lock();
  {
    StartGuard unlock(this, [](AudioOutputImpl* o) { o->m_stopMutex.unlock(); });
    m_thread = new lang::Thread(lang::Functor(
        new lang::Func1<void, void (AudioOutputImpl::*)(), AudioOutputImpl*>(
            &AudioOutputImpl::threadFunc, this)));
    unlock.dismiss();
  }
  m_thread->setPriority(m_thread->priority() + 5);
  guard.dismiss();
  return true;
}

void AudioOutputImpl::stopOutput() {
  if (!m_started) return;
  m_started = false;
  m_stopMutex.unlock();
  // Joins: the refill thread finishes the pass it has begun and ends.
  m_thread = nullptr;
  releaseDeviceObjects();
}

void AudioOutputImpl::setMasterVolume(float volume) {
  // Comparisons that NaN fails: NaN becomes 0.
  float v = volume > 0.f ? volume : 0.f;
  if (v > m_maxGain) v = m_maxGain;
  m_masterVolume = v;
  if (m_started) alSourcef(m_source, AL_GAIN, v);
}

void AudioOutputImpl::threadFunc() {
  for (;;) {
    if (m_stopMutex.tryLock()) {
      m_stopMutex.unlock();
      return;
    }
    lang::Thread::sleep(10);

    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    if (processed < 2) continue;
    if (processed > BUFFER_COUNT) processed = BUFFER_COUNT;

    ALuint played[BUFFER_COUNT] = {};
    alSourceUnqueueBuffers(m_source, processed, played);
    // A failed unqueue leaves the names 0; only the output's own buffers go back.
    ALuint refilled[BUFFER_COUNT];
    int count = 0;
    for (int i = 0; i < processed; ++i) {
      if (!isOwnBuffer(played[i])) continue;
      fillBuffer(played[i]);
      refilled[count++] = played[i];
    }
    if (count > 0) alSourceQueueBuffers(m_source, count, refilled);

    ALint state = AL_PLAYING;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) alSourcePlay(m_source);
  }
}

}  // namespace audio
