// The software mixer: tracks, limits and ids on the game's side, integer fixed-point
// mixing on the refilling side, and the lists through which instances pass between
// the two.
//
// Ownership between the threads. Reference counts and strings are unlocked, and the
// game changes the counts of clips without the mixer's mutex (the registry holds its
// own references). So the mixing thread never copies, assigns or destroys anything
// that holds a reference: under the mutex it moves instances from the queue into the
// playing list and from there into the finished list with AudioClipInstance::moveFrom,
// and the game's thread lets finished instances go. Moving may need room; the game's
// thread makes it in playClip, when it adds an instance: the finished list gets room
// for every live instance, and when the playing list is too small for what the next
// flush brings, its empty spare grows to that size, so that the flush only swaps the
// two. Growing an empty list copies nothing.
#include <audio/AudioMixer.h>

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <cstring>

namespace audio {

namespace {

const int UNITY_16 = 4096;  // the gain that plays 16-bit samples unchanged (12 bits)
const int UNITY_8 = 256;    // the same for 8-bit samples (8 bits)

// The largest effective volume (instance volume times track volume). Below it the
// product of a 16-bit sample and the gain stays within 32 bits.
const float MAX_VOLUME = 16.f;

// Every this many mixed instances the sums are clamped to the sample range once, so
// that no number of instances can overflow a 32-bit sum: one instance adds at most
// 32768 * 65535 / 4096 < 524288 to a sum, and 32768 + 4000 * 524288 < 2^31. Below
// that count the mix is the plain sum of all instances, clamped once at the end.
const int INSTANCES_PER_CLAMP = 4000;

// The most cursors of let-go instances kept for new ones.
const int SPARE_CURSORS = 32;

float storedVolume(float volume) {
  return volume == volume ? volume : 0.f;  // NaN plays silently
}

// The fixed-point factor of one instance: volume x track volume x unity, in single
// precision, truncated. Nothing that is not above 0 is mixed (NaN included), and the
// volume is capped so that the factor fits the sums.
int gainOf(float volume, float trackVolume, int unity) {
  const float v = volume * trackVolume;
  if (!(v > 0.f)) return 0;
  if (v >= MAX_VOLUME) return int(MAX_VOLUME) * unity - 1;
  return int(v * float(unity));
}

inline int clampTo(int v, int low, int high) {
  return v < low ? low : v > high ? high : v;
}

void clampSums(int* acc, int n, int low, int high) {
  for (int i = 0; i < n; ++i) acc[i] = clampTo(acc[i], low, high);
}

inline int sample16(const unsigned char* p) {
  short s;
  std::memcpy(&s, p, sizeof s);
  return s;
}

// Adds n 16-bit samples times gain, shifted right by 12, to acc: to both sums of a
// frame (left, then right) for a mono sound on a stereo output, else one each. A gain
// that fits 16 bits (any volume below 8) multiplies 16 by 16 bits, which the
// processor does eight samples at a time; the result is the same. Not inlined: the
// caller knows the gain's range, and the compiler would widen a short gain back.
template <bool MONO_ON_STEREO, class Gain>
__attribute__((noinline)) void addSamples16(int* acc, const unsigned char* data, int n, Gain gain) {
  for (int k = 0; k < n; ++k) {
    const int v = (sample16(data + 2 * k) * gain) >> 12;
    if (MONO_ON_STEREO) {
      acc[2 * k] += v;
      acc[2 * k + 1] += v;
    } else {
      acc[k] += v;
    }
  }
}

template <bool MONO_ON_STEREO>
void addSamples16(int* acc, const unsigned char* data, int n, int gain) {
  if (gain <= 32767)
    addSamples16<MONO_ON_STEREO, short>(acc, data, n, short(gain));
  else
    addSamples16<MONO_ON_STEREO, int>(acc, data, n, gain);
}

}  // namespace

AudioMixer::AudioMixer() : m_playing(&m_playingLists[0]), m_nextId(0), m_started(false) {
  for (int i = 0; i < TRACK_COUNT; ++i) {
    m_trackVolumes[i].store(1.f, std::memory_order_relaxed);
    m_clipCountLimits[i] = -1;
  }
}

AudioMixer::~AudioMixer() {
  m_mutex.lock();
  m_started = false;
  m_queue.resize(0);
  m_playingLists[0].resize(0);
  m_playingLists[1].resize(0);
  m_finished.resize(0);
  m_mutex.unlock();
}

void AudioMixer::start() {
  m_started = true;
}

void AudioMixer::stop() {
  m_started = false;
  m_mutex.lock();
  releaseFinished();
  m_mutex.unlock();
}

void AudioMixer::checkTrack(int track) {
  if (track < 0 || track >= TRACK_COUNT) {
    lang::throwError(lang::Exception(
        lang::Format("Track {0} out of bounds! Range [0-{1}]", track, TRACK_COUNT - 1)));
  }
}

// Under the mutex, on the game's thread. The cursors of the instances let go are kept
// (a few) for the next ones, so that a sound played every frame or so allocates
// nothing: only the instance held them, and no mix reads a finished instance.
void AudioMixer::releaseFinished() {
  for (int i = 0; i < m_finished.size() && m_spareCursors.size() < SPARE_CURSORS; ++i) {
    AudioClipInstance& inst = m_finished[i];
    if (inst.m_cursor) m_spareCursors.add(inst.m_cursor);
  }
  m_finished.resize(0);
}

// Under the mutex, on the game's thread, after an instance was queued.
void AudioMixer::reserveForFlush() {
  const int live = m_playing->size() + m_queue.size() + m_finished.size();
  if (m_finished.capacity() < live) m_finished.setNewCapacity(live);
  const int flushed = m_playing->size() + m_queue.size();
  if (m_playing->capacity() < flushed) {
    lang::Array<AudioClipInstance>& spare =
        m_playing == &m_playingLists[0] ? m_playingLists[1] : m_playingLists[0];
    if (spare.capacity() < flushed) spare.setNewCapacity(flushed);
  }
}

// Under the mutex.
int AudioMixer::countUnfinished(int track) {
  int count = 0;
  for (int i = 0; i < m_playing->size(); ++i) {
    const AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_track == track && !inst.m_finished.load(std::memory_order_relaxed)) ++count;
  }
  for (int i = 0; i < m_queue.size(); ++i) {
    const AudioClipInstance& inst = m_queue[i];
    if (inst.m_track == track && !inst.m_finished.load(std::memory_order_relaxed)) ++count;
  }
  return count;
}

int AudioMixer::playClip(AudioClip* clip, float volume, bool loop, int track) {
  if (!m_started || !clip) return -1;
  // Unsigned: the limit -1 never refuses.
  if (unsigned(getPlayingClipCount(track)) >= unsigned(m_clipCountLimits[track])) return -1;

  AudioClipInstance inst;
  inst.m_clip = clip;
  // getPlayingClipCount has let the finished instances go.
  const int spare = m_spareCursors.size();
  if (spare > 0) {
    inst.m_cursor = m_spareCursors[spare - 1];
    m_spareCursors.resize(spare - 1);
    inst.m_cursor->setPosition(0);
  } else {
    inst.m_cursor = new AudioClipCursor();
  }
  inst.m_volume.store(storedVolume(volume), std::memory_order_relaxed);
  inst.m_loop = loop;
  inst.m_track = track;
  inst.m_finished.store(false, std::memory_order_relaxed);

  m_mutex.lock();
  inst.m_id = m_nextId;
  m_queue.add(inst);
  ++m_nextId;
  reserveForFlush();
  m_mutex.unlock();
  return inst.m_id;
}

void AudioMixer::setClipVolume(int id, float volume) {
  const float v = storedVolume(volume);
  m_mutex.lock();
  releaseFinished();
  for (int i = 0; i < m_playing->size(); ++i) {
    AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_id == id) inst.m_volume.store(v, std::memory_order_relaxed);
  }
  for (int i = 0; i < m_queue.size(); ++i) {
    AudioClipInstance& inst = m_queue[i];
    if (inst.m_id == id) inst.m_volume.store(v, std::memory_order_relaxed);
  }
  m_mutex.unlock();
}

void AudioMixer::stopClip(AudioClip* clip) {
  m_mutex.lock();
  releaseFinished();
  for (int i = 0; i < m_playing->size(); ++i) {
    AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_clip.ptr() == clip) inst.m_finished.store(true, std::memory_order_relaxed);
  }
  for (int i = 0; i < m_queue.size(); ++i) {
    AudioClipInstance& inst = m_queue[i];
    if (inst.m_clip.ptr() == clip) inst.m_finished.store(true, std::memory_order_relaxed);
  }
  m_mutex.unlock();
}

void AudioMixer::stopClips() {
  m_mutex.lock();
  releaseFinished();
  for (int i = 0; i < m_playing->size(); ++i)
    (*m_playing)[i].m_finished.store(true, std::memory_order_relaxed);
  for (int i = 0; i < m_queue.size(); ++i)
    m_queue[i].m_finished.store(true, std::memory_order_relaxed);
  m_mutex.unlock();
}

bool AudioMixer::isClipPlaying(AudioClip* clip) {
  bool playing = false;
  m_mutex.lock();
  releaseFinished();
  for (int i = 0; i < m_playing->size() && !playing; ++i) {
    const AudioClipInstance& inst = (*m_playing)[i];
    playing = inst.m_clip.ptr() == clip && !inst.m_finished.load(std::memory_order_relaxed);
  }
  for (int i = 0; i < m_queue.size() && !playing; ++i) {
    const AudioClipInstance& inst = m_queue[i];
    playing = inst.m_clip.ptr() == clip && !inst.m_finished.load(std::memory_order_relaxed);
  }
  m_mutex.unlock();
  return playing;
}

int AudioMixer::getPlayingClipCount(int track) {
  checkTrack(track);
  m_mutex.lock();
  releaseFinished();
  const int count = countUnfinished(track);
  m_mutex.unlock();
  return count;
}

void AudioMixer::setTrackVolume(float volume, int track) {
  checkTrack(track);
  // Written as comparisons that NaN fails, so NaN ends up 0.
  const float v = volume > 1.f ? 1.f : volume > 0.f ? volume : 0.f;
  m_trackVolumes[track].store(v, std::memory_order_relaxed);
}

float AudioMixer::getTrackVolume(int track) {
  checkTrack(track);
  return m_trackVolumes[track].load(std::memory_order_relaxed);
}

void AudioMixer::setClipCountLimit(int track, int limit) {
  checkTrack(track);
  m_clipCountLimits[track] = limit;
}

void AudioMixer::flushQueueAndRemoveEndedClips() {
  m_mutex.lock();

  const int flushed = m_playing->size() + m_queue.size();
  if (m_playing->capacity() < flushed) {
    // The spare is empty, and playClip has normally given it the room already.
    lang::Array<AudioClipInstance>* spare =
        m_playing == &m_playingLists[0] ? &m_playingLists[1] : &m_playingLists[0];
    if (spare->capacity() < flushed) spare->setNewCapacity(flushed);
    spare->resize(m_playing->size());
    for (int i = 0; i < m_playing->size(); ++i) (*spare)[i].moveFrom((*m_playing)[i]);
    m_playing->resize(0);
    m_playing = spare;
  }

  const int base = m_playing->size();
  m_playing->resize(flushed);
  for (int i = 0; i < m_queue.size(); ++i) (*m_playing)[base + i].moveFrom(m_queue[i]);
  m_queue.resize(0);

  int kept = 0;
  for (int i = 0; i < flushed; ++i) {
    AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_finished.load(std::memory_order_relaxed)) {
      const int n = m_finished.size();
      m_finished.resize(n + 1);
      m_finished[n].moveFrom(inst);
    } else {
      if (kept != i) (*m_playing)[kept].moveFrom(inst);
      ++kept;
    }
  }
  m_playing->resize(kept);

  m_mutex.unlock();
}

void AudioMixer::prepareMix(int samples, int fetchBytes) {
  if (m_fetchBuffer.size() < fetchBytes) m_fetchBuffer.resize(fetchBytes);
  if (m_accumulators.size() < samples) m_accumulators.resize(samples);
  if (samples > 0) std::memset(m_accumulators.data(), 0, sizeof(int) * size_t(samples));
}

int AudioMixer::fetchInstance(AudioClipInstance& inst, int bytes) {
  // A reader failure (a stream error while a file is read) ends this instance; the
  // others are mixed as usual.
  try {
    return inst.fetchData(m_fetchBuffer.data(), bytes);
  } catch (const lang::Exception&) {
    inst.m_finished.store(true, std::memory_order_relaxed);
    return 0;
  }
}

void AudioMixer::mixUnlimited16(const AudioConfiguration& config, void* out, int bytes) {
  if (bytes < 0) bytes = 0;
  const int samples = bytes / 2;
  prepareMix(samples, bytes);
  flushQueueAndRemoveEndedClips();

  int* acc = m_accumulators.data();
  const unsigned char* data = m_fetchBuffer.data();
  int sinceClamp = 0;
  for (int i = 0; i < m_playing->size(); ++i) {
    AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_finished.load(std::memory_order_relaxed)) continue;
    const int gain = gainOf(inst.m_volume.load(std::memory_order_relaxed),
                            m_trackVolumes[inst.m_track].load(std::memory_order_relaxed),
                            UNITY_16);
    const bool monoOnStereo = config.channels == 2 && inst.m_clip->channels() == 1;
    // Whole samples only, so that the cursor stays on a sample boundary. A silent
    // instance is fetched too: it advances and ends like an audible one.
    const int fetched = fetchInstance(inst, monoOnStereo ? samples / 2 * 2 : samples * 2);
    if (gain <= 0 || fetched <= 0) continue;
    const int n = fetched / 2;
    if (monoOnStereo)
      addSamples16<true>(acc, data, n, gain);
    else
      addSamples16<false>(acc, data, n, gain);
    if (++sinceClamp == INSTANCES_PER_CLAMP) {
      clampSums(acc, samples, -32768, 32767);
      sinceClamp = 0;
    }
  }

  unsigned char* o = static_cast<unsigned char*>(out);
  for (int k = 0; k < samples; ++k) {
    const short s = short(clampTo(acc[k], -32768, 32767));
    std::memcpy(o + 2 * k, &s, sizeof s);
  }
  if (bytes & 1) o[bytes - 1] = 0;
}

void AudioMixer::mixUnlimited8(const AudioConfiguration&, void* out, int bytes) {
  if (bytes < 0) bytes = 0;
  prepareMix(bytes, bytes);
  flushQueueAndRemoveEndedClips();

  int* acc = m_accumulators.data();
  const unsigned char* data = m_fetchBuffer.data();
  int sinceClamp = 0;
  for (int i = 0; i < m_playing->size(); ++i) {
    AudioClipInstance& inst = (*m_playing)[i];
    if (inst.m_finished.load(std::memory_order_relaxed)) continue;
    const int gain = gainOf(inst.m_volume.load(std::memory_order_relaxed),
                            m_trackVolumes[inst.m_track].load(std::memory_order_relaxed),
                            UNITY_8);
    const int fetched = fetchInstance(inst, bytes);
    if (gain <= 0 || fetched <= 0) continue;
    for (int k = 0; k < fetched; ++k) acc[k] += ((int(data[k]) - 128) * gain) >> 8;
    if (++sinceClamp == INSTANCES_PER_CLAMP) {
      clampSums(acc, bytes, -128, 127);
      sinceClamp = 0;
    }
  }

  unsigned char* o = static_cast<unsigned char*>(out);
  for (int k = 0; k < bytes; ++k) o[k] = static_cast<unsigned char>(clampTo(acc[k] + 128, 0, 255));
}

}  // namespace audio
