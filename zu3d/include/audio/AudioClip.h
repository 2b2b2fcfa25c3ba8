#ifndef AUDIO_AUDIOCLIP_H
#define AUDIO_AUDIOCLIP_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace io {
class FileInputStream;
}

namespace audio {

class AudioClipCursor;
class AudioOutput;
class AudioReader;

/// A named sound file, open for the life of the clip and decoded on demand.
///
/// The file is chosen by the last three characters of its name, in any case: "wav" is
/// read as RIFF/WAVE PCM, "mp3" through the mp3 decoder, a name of no known suffix as
/// raw sample data of unknown layout (every format field 0 but the audio format 1, the
/// whole file as data). Samples are delivered as the file holds them; the mixer plays
/// them at the output's rate and width.
///
/// Created on the game's main thread, which reads the header. Sample data is read by
/// the mixer on one thread at a time (the output's refill thread, or the main thread
/// while the output starts): every instance of a clip shares its stream and decoder.
class AudioClip : public lang::Object {
 public:
  /// Opens the file (from the installed file bundle when the bundle lists the name)
  /// and reads its header. The output is not used. An unopenable file or a name of an
  /// image or scene type throws io::IOException, a malformed wav header
  /// lang::Exception; no clip exists then.
  AudioClip(AudioOutput* output, const lang::String& name);
  /// Lets go of the reader first and of the file second.
  ~AudioClip() override;

  /// Reads up to bytes bytes of sample data at the cursor's position and moves the
  /// cursor past them. Returns the number read, 0 at the end of the data. Stream
  /// failures pass out as io::IOException.
  virtual int getData(void* buffer, int bytes, AudioClipCursor* cursor);

  /// The format fields of the file; see AudioReader.
  virtual int audioFormat() const;
  virtual int channels() const;
  virtual int sampleRate() const;
  virtual int byteRate() const;
  virtual int blockAlign() const;
  virtual int bitsPerSample() const;
  /// Bytes of sample data; -1 for mp3.
  virtual int dataSize() const;

 private:
  lang::Ptr<io::FileInputStream> m_in;  // the open file, owned
  lang::Ptr<AudioReader> m_reader;      // reads m_in, owned

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
};

}  // namespace audio

#endif
