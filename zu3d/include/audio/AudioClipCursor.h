#ifndef AUDIO_AUDIOCLIPCURSOR_H
#define AUDIO_AUDIOCLIPCURSOR_H

#include <lang/Object.h>

namespace audio {

/// The read position of one playing of a clip: a byte offset into the clip's decoded
/// sample data, 0 when created. One cursor belongs to one clip instance of the mixer
/// and is used only by the thread that mixes.
class AudioClipCursor : public lang::Object {
 public:
  AudioClipCursor() : m_position(0) {}

  /// Byte offset into the decoded sample data.
  int position() const { return m_position; }
  void setPosition(int position) { m_position = position; }

 private:
  int m_position;  // bytes of sample data already delivered
};

}  // namespace audio

#endif
