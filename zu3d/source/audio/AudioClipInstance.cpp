#include <audio/AudioClipInstance.h>

#include <cassert>
#include <type_traits>

namespace audio {

namespace {

// Moves the pointer held by from into to without the add and release that a copy
// would make. lang::Ptr is a standard-layout class whose only member is the raw
// pointer, so the Ptr and that member share their address.
template <class T>
void movePointer(lang::Ptr<T>& to, lang::Ptr<T>& from) {
  static_assert(std::is_standard_layout<lang::Ptr<T>>::value &&
                    sizeof(lang::Ptr<T>) == sizeof(T*),
                "lang::Ptr must be a bare pointer for instances to move without counting");
  assert(to.ptr() == nullptr);
  T** dst = reinterpret_cast<T**>(&to);
  T** src = reinterpret_cast<T**>(&from);
  *dst = *src;
  *src = nullptr;
}

}  // namespace

AudioClipInstance::AudioClipInstance()
    : m_volume(0.f), m_id(-1), m_track(0), m_loop(false), m_finished(false) {}

AudioClipInstance::AudioClipInstance(const AudioClipInstance& other)
    : m_clip(other.m_clip),
      m_cursor(other.m_cursor),
      m_volume(other.m_volume.load(std::memory_order_relaxed)),
      m_id(other.m_id),
      m_track(other.m_track),
      m_loop(other.m_loop),
      m_finished(other.m_finished.load(std::memory_order_relaxed)) {}

AudioClipInstance& AudioClipInstance::operator=(const AudioClipInstance& other) {
  m_clip = other.m_clip;
  m_cursor = other.m_cursor;
  m_volume.store(other.m_volume.load(std::memory_order_relaxed), std::memory_order_relaxed);
  m_id = other.m_id;
  m_track = other.m_track;
  m_loop = other.m_loop;
  m_finished.store(other.m_finished.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

void AudioClipInstance::moveFrom(AudioClipInstance& other) {
  movePointer(m_clip, other.m_clip);
  movePointer(m_cursor, other.m_cursor);
  m_volume.store(other.m_volume.load(std::memory_order_relaxed), std::memory_order_relaxed);
  m_id = other.m_id;
  m_track = other.m_track;
  m_loop = other.m_loop;
  m_finished.store(other.m_finished.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

int AudioClipInstance::fetchData(void* buffer, int bytes) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  int total = 0;
  // True while the cursor stands at the start of the data and nothing has been read
  // from there yet: a looping clip that yields nothing then never will, and ends.
  bool fromStart = false;
  while (total < bytes) {
    const int n = m_clip->getData(out + total, bytes - total, m_cursor);
    if (n > 0) {
      total += n;
      fromStart = false;
      if (!m_loop) return total;
    } else if (m_loop && !fromStart) {
      m_cursor->setPosition(0);
      fromStart = true;
    } else {
      m_finished.store(true, std::memory_order_relaxed);
      return total;
    }
  }
  return total;
}

}  // namespace audio
