#ifndef AUDIO_AUDIOREADER_H
#define AUDIO_AUDIOREADER_H

#include <audio/AudioConfiguration.h>
#include <io/PathName.h>
#include <lang/Object.h>

struct mpg123_handle_struct;

namespace io {
class InputStream;
}

namespace audio {

/// Reads the header of a sound file once and then serves any byte range of its
/// decoded sample data by position.
///
/// Three kinds of file: RIFF/WAVE PCM (file format 13), mp3 (14, decoded through
/// libmpg123's feed interface) and raw sample data (0, described by an
/// AudioConfiguration; read like wav data afterwards). Nothing is converted: the data
/// has the file's own channels, width and byte order.
///
/// The stream is borrowed and must outlive the reader (AudioClip owns both). Every
/// readData call positions the stream (wav) or the decoder (mp3) for its own position,
/// so several cursors can share one reader, but all calls for one reader come from one
/// thread at a time. Readers are created and destroyed on one thread at a time (the
/// decoder library's counter below is plain).
class AudioReader : public lang::Object {
 public:
  /// Reads the header of a file of the given format with the all-zero configuration;
  /// see reset. Throws what reset throws; nothing is left allocated then.
  AudioReader(io::InputStream* in, io::FileFormat format);
  ~AudioReader() override;

  /// Stores the stream and the format, clears every other field and reads the header:
  /// 13 wav, 14 mp3, 0 raw with the given configuration. Any other format throws
  /// io::IOException "Unsupported audio file format while reading {0}" (the stream's
  /// name). Wav header faults throw lang::Exception, stream faults and mp3 decoder
  /// faults io::IOException. For an mp3 the previous decoder, if any, is let go first.
  void reset(io::InputStream* in, io::FileFormat format, const AudioConfiguration& config);

  /// Stores up to bytes bytes of sample data starting at byte position pos of the data
  /// and returns how many it stored: 0 at or past the end of the data, and for a
  /// negative position or count. Stream failures pass out as io::IOException; mp3
  /// decoder errors only end the read short.
  int readData(void* buffer, int pos, int bytes);

  /// The wav format code: 1 for PCM and raw data, 0 for mp3.
  int audioFormat() const { return m_audioFormat; }
  int channels() const { return m_channels; }
  int sampleRate() const { return m_sampleRate; }
  /// Bytes per second; 0 for mp3.
  int byteRate() const { return m_byteRate; }
  /// Bytes per sample frame; 0 for mp3.
  int blockAlign() const { return m_blockAlign; }
  /// 8 or 16 for wav as the file states; 8, 16 or 32 for the decoder's mp3 output.
  int bitsPerSample() const { return m_bitsPerSample; }
  /// Bytes of sample data, a whole number of frames; -1 for mp3, whose length is
  /// unknown until it has been decoded.
  int dataSize() const { return m_dataSize; }

  /// One read of exactly bytes bytes; a shorter read throws io::IOException
  /// "Failed to read {0} bytes from {1}" with the count and the stream's name.
  static void readFully(io::InputStream* in, void* buffer, int bytes);
  /// The unsigned little-endian value at the byte offset of buffer.
  static unsigned getUInt16LE(const void* buffer, int offset);
  static unsigned getUInt32LE(const void* buffer, int offset);

  /// The number of mp3 readers holding the decoder library initialised.
  static int sm_refCount;

 private:
  io::InputStream* m_in;          // borrowed; the clip owns it
  int m_fileFormat;               // 13 wav (also raw after its header), 14 mp3
  int m_audioFormat;              // wav format code; 1 raw, 0 mp3
  int m_channels;                 // channels per frame
  int m_sampleRate;               // frames per second
  int m_byteRate;                 // bytes per second (wav, raw)
  int m_blockAlign;               // bytes per frame (wav, raw)
  int m_bitsPerSample;            // bits of one channel's sample
  int m_dataSize;                 // bytes of sample data; -1 for mp3
  int m_dataOffset;               // stream offset of the first sample byte (wav, raw)
  mpg123_handle_struct* m_mpg;    // the mp3 decoder, owned; null for the others

  void readHeader_wav();
  void readHeader_raw(const AudioConfiguration& config);
  void init_mp3();
  void readHeader_mp3();
  void deinit_mp3();
  int readData_wav(void* buffer, int pos, int bytes);
  int readData_mp3(void* buffer, int pos, int bytes);
  bool restart_mp3(int skip);
  int decode_mp3(unsigned char* out, int bytes);
  [[noreturn]] void throwUnsupported() const;

  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
};

}  // namespace audio

#endif
