#ifndef AUDIO_OPENAL_AUDIOOUTPUTIMPL_H
#define AUDIO_OPENAL_AUDIOOUTPUTIMPL_H

#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>

#include <AL/al.h>
#include <AL/alc.h>

namespace audio {

/// The sound output over OpenAL: the mixer, one source on the default device and six
/// streaming buffers that a refill thread keeps filled while the output runs.
///
/// Threads: the main thread constructs, starts, stops and destroys the output and
/// makes every other call; start fills the first six buffers on that thread before
/// the refill thread exists. The stop mutex is held by the starting thread for as
/// long as the output runs; the refill thread ends once it can take it. Stopping
/// joins the refill thread before the source and buffers go, so they are never
/// deleted under its calls.
class AudioOutputImpl : public lang::Object {
 public:
  enum { BUFFER_COUNT = 6 };

  /// Checks the configuration (lang::Exception as AudioOutput says) and opens the
  /// default device with a context. Without a device the output is a silent one (see
  /// openDefaultDevice for what is said then).
  explicit AudioOutputImpl(const AudioConfiguration& config);
  /// Stops a running output, then destroys the context and closes the device.
  ~AudioOutputImpl() override;

  bool isStarted() const { return m_started; }
  /// See AudioOutput::startOutput.
  bool startOutput();
  /// See AudioOutput::stopOutput. Only the thread that started the output may stop it.
  void stopOutput();
  float getMasterVolume() const { return m_masterVolume; }
  void setMasterVolume(float volume);

  AudioMixer& mixer() { return m_mixer; }
  /// Bytes per streaming buffer.
  int bufferSize() const { return m_bufferSize; }

  /// Bytes of one streaming buffer for a configuration: 25 ms of sound rounded up to
  /// whole frames, then up to a power of two, so between 25 and 50 ms.
  static int bufferSizeFor(const AudioConfiguration& config);

  /// The refill loop: every 10 ms, refills and requeues the buffers that have played
  /// once at least two have, and restarts the source when it ran dry. Returns when
  /// the stop mutex can be taken.
  void threadFunc();

 private:
  AudioConfiguration m_config;          // the output format
  AudioMixer m_mixer;                   // mixes every buffer
  lang::Ptr<lang::Thread> m_thread;     // the refill thread while the output runs
  ALCdevice* m_device;                  // the default device; null when there is none
  ALCcontext* m_context;                // on m_device; null when it could not be made
  ALuint m_buffers[BUFFER_COUNT];       // generated at each start, deleted at each stop
  ALuint m_source;                      // likewise
  ALenum m_format;                      // the OpenAL sample format of m_config
  float m_masterVolume;                 // source gain; -1 until set or first started
  float m_maxGain;                      // the source's AL_MAX_GAIN, read at each start
  lang::Mutex m_stopMutex;              // held by the starting thread while running
  int m_bufferSize;                     // bytes per streaming buffer
  lang::Array<unsigned char> m_mixBuffer;  // the mixer's output for one buffer
  bool m_started;                       // whether the output runs

  void fillBuffer(ALuint buffer);
  bool isOwnBuffer(ALuint buffer) const;
  void releaseDeviceObjects();

  AudioOutputImpl(const AudioOutputImpl&) = delete;
  AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;
};

}  // namespace audio

#endif
