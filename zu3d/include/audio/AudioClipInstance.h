#ifndef AUDIO_AUDIOCLIPINSTANCE_H
#define AUDIO_AUDIOCLIPINSTANCE_H

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <lang/Ptr.h>

#include <atomic>

namespace audio {

class AudioMixer;

/// One playing of a clip inside the mixer: the clip, this playing's own cursor, its
/// volume, id, track and loop flag, and whether it has finished.
///
/// A plain value held in the mixer's arrays. Copies and assignments go member by
/// member: the pointers add a reference to what they take and let go of what they
/// held. The default value holds no clip and no cursor and allocates nothing.
///
/// The volume and the finished flag are written by the game's thread (under the
/// mixer's mutex) while the refilling thread reads them, and the refilling thread
/// marks the instance finished at the end of its data: both are atomic.
class AudioClipInstance {
 public:
  /// No clip, no cursor; volume 0, id -1, track 0, not looping, not finished.
  AudioClipInstance();
  AudioClipInstance(const AudioClipInstance& other);
  AudioClipInstance& operator=(const AudioClipInstance& other);

  /// Reads up to bytes bytes of the instance's next sample data into buffer and
  /// returns the number read. A non-looping instance makes one read and is marked
  /// finished when that read yields nothing; a looping one fills the whole request,
  /// starting the clip over at its end as often as needed, and is marked finished
  /// instead when its clip yields nothing even from the start. Reader failures pass
  /// out. Called only by the thread that mixes.
  int fetchData(void* buffer, int bytes);

 private:
  friend class AudioMixer;

  lang::Ptr<AudioClip> m_clip;          // the sound played; kept alive by the instance
  lang::Ptr<AudioClipCursor> m_cursor;  // this playing's position in the clip's data
  std::atomic<float> m_volume;          // as passed by the game; NaN is stored as 0
  int m_id;                             // the number playClip returned
  int m_track;                          // 0 to 7
  bool m_loop;                          // start over at the end of the data
  std::atomic<bool> m_finished;         // ended or stopped; dropped at the next flush

  /// Moves other's clip and cursor into this instance, which must hold none, without
  /// touching a reference count, and copies the plain members; other is left holding
  /// nothing. This is how the mixing thread moves instances between its lists: the
  /// counts of clips are also changed by the game's thread, unlocked.
  void moveFrom(AudioClipInstance& other);
};

}  // namespace audio

#endif
