#ifndef AUDIO_AUDIOMIXER_H
#define AUDIO_AUDIOMIXER_H

#include <audio/AudioClipInstance.h>
#include <audio/AudioConfiguration.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>

#include <atomic>

namespace audio {

class AudioClip;

/// Mixes every playing clip instance of the game into the sample buffers of the sound
/// output, in integer fixed point, at the output's format (nothing is resampled or
/// widened; a mono clip on a stereo 16-bit output plays on both channels).
///
/// Instances belong to one of eight tracks (0 to 7), each with a volume in 0..1 and a
/// limit on its unfinished instances. The operations that take a track throw
/// lang::Exception "Track {0} out of bounds! Range [0-7]" for any other number.
///
/// Threads: the game's main thread makes every call but the mixes and the flush; the
/// output's refill thread mixes (and the main thread mixes while the output starts,
/// before that thread exists, so the mixes never run on two threads at once). The
/// two meet in a queue under the mixer's mutex. The mixing thread never changes a
/// reference count: it moves instances between lists, and finished instances wait
/// in a list of their own until the main thread lets them go (at its next call that
/// takes the mutex, and in stop()). So a clip's last reference is always dropped on
/// the main thread.
class AudioMixer : public lang::Object {
 public:
  enum { TRACK_COUNT = 8 };

  AudioMixer();
  /// Clears started and lets go of every instance, and with them of their clips.
  ~AudioMixer() override;

  /// Accept new instances from now on.
  void start();
  /// Refuse new instances; queued and playing ones stay and play on after the next
  /// start. Lets go of finished instances; call it when the mixing thread has ended.
  void stop();

  /// Queues a new playing of the clip and returns its id (0, 1, 2, ... for the life of
  /// the mixer), or -1 when the mixer is not started or the track already has as many
  /// unfinished instances as its limit (a refused call uses up no id). volume is a
  /// gain (1 plays the samples unchanged, above 1 amplifies, up to 16; NaN plays
  /// silently). Throws for a bad track.
  int playClip(AudioClip* clip, float volume, bool loop, int track);
  /// Sets the volume of the instance with this id, if it is still playing or queued.
  void setClipVolume(int id, float volume);
  /// Marks every instance of the clip finished; it is not mixed any more.
  void stopClip(AudioClip* clip);
  /// Marks every instance finished.
  void stopClips();
  /// True when an unfinished instance of the clip is playing or queued.
  bool isClipPlaying(AudioClip* clip);
  /// The unfinished instances of the track, playing or queued. Throws for a bad track.
  int getPlayingClipCount(int track);
  /// Stores the track's volume kept within 0..1 (NaN gives 0). Throws for a bad track.
  void setTrackVolume(float volume, int track);
  /// Throws for a bad track.
  float getTrackVolume(int track);
  /// Limits the unfinished instances of the track for later playClip calls; -1 (or
  /// any negative number) removes the limit, 0 refuses every clip. Throws for a bad
  /// track.
  void setClipCountLimit(int track, int limit);

  /// Fills bytes bytes of out with the mix of all playing instances as signed 16-bit
  /// samples in the machine's byte order, each instance's data taken as samples of
  /// that width; config.channels is the output's channel count. Flushes first. A
  /// reader failure finishes the instance concerned and the others are mixed.
  void mixUnlimited16(const AudioConfiguration& config, void* out, int bytes);
  /// The same for unsigned 8-bit samples (128 is silence).
  void mixUnlimited8(const AudioConfiguration& config, void* out, int bytes);
  /// Moves queued instances to the end of the playing list and finished ones out of
  /// it, under the mutex. Called by the mixes, on the thread that mixes.
  void flushQueueAndRemoveEndedClips();

 private:
  lang::Mutex m_mutex;                              // guards the lists; recursive
  std::atomic<float> m_trackVolumes[TRACK_COUNT];   // 0..1 each; read while mixing
  int m_clipCountLimits[TRACK_COUNT];               // -1: no limit; main thread only
  lang::Array<unsigned char> m_fetchBuffer;         // one instance's data; grows only
  lang::Array<int> m_accumulators;                  // one sum per output sample; grows only
  lang::Array<AudioClipInstance> m_playingLists[2]; // the playing list and its spare
  lang::Array<AudioClipInstance>* m_playing;        // one of m_playingLists, in start order
  lang::Array<AudioClipInstance> m_queue;           // started since the last flush
  lang::Array<AudioClipInstance> m_finished;        // removed, not yet let go
  lang::Array<lang::Ptr<AudioClipCursor>> m_spareCursors;  // of let-go instances; main thread
  int m_nextId;                                     // the id of the next instance
  bool m_started;                                   // whether new instances are accepted

  static void checkTrack(int track);
  void releaseFinished();
  void reserveForFlush();
  int countUnfinished(int track);
  void prepareMix(int samples, int fetchBytes);
  int fetchInstance(AudioClipInstance& instance, int bytes);

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
};

}  // namespace audio

#endif
