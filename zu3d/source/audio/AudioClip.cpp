#include <audio/AudioClip.h>

#include <audio/AudioClipCursor.h>
#include <audio/AudioReader.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>

#include <climits>

namespace audio {

AudioClip::AudioClip(AudioOutput*, const lang::String& name) {
  m_in = new io::FileInputStream(name);
  m_reader = new AudioReader(m_in, io::guessFileFormat(name));
  // From here on the clip is read by the mixes, which run on the refill thread: a
  // file failure there must not build an exception message in the string pool, so it
  // reads as the end of the data and ends the playing instance.
  m_in->setQuietFailures(true);
}

AudioClip::~AudioClip() {
  m_reader = nullptr;
  m_in = nullptr;
}

int AudioClip::getData(void* buffer, int bytes, AudioClipCursor* cursor) {
  const int pos = cursor->position();
  // The position is an int: a very long clip stops at the largest one rather than
  // wrapping to a negative position.
  if (bytes > INT_MAX - pos) bytes = INT_MAX - pos;
  const int n = m_reader->readData(buffer, pos, bytes);
  cursor->setPosition(pos + n);
  return n;
}

int AudioClip::audioFormat() const { return m_reader->audioFormat(); }
int AudioClip::channels() const { return m_reader->channels(); }
int AudioClip::sampleRate() const { return m_reader->sampleRate(); }
int AudioClip::byteRate() const { return m_reader->byteRate(); }
int AudioClip::blockAlign() const { return m_reader->blockAlign(); }
int AudioClip::bitsPerSample() const { return m_reader->bitsPerSample(); }
int AudioClip::dataSize() const { return m_reader->dataSize(); }

}  // namespace audio
