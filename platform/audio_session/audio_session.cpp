// The process's audio session: see audio_session.h.

#include <platform/audio_session.h>

namespace platform {

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

// Each setter only records its argument and returns 0.
int AudioSession::initialize(InterruptionListener listener, void* userData) {
  m_listener = listener;
  m_userData = userData;
  return 0;
}

int AudioSession::setCategory(Category category) {
  m_category = category;
  return 0;
}

int AudioSession::setActive(bool active) {
  m_active = active;
  return 0;
}

// Passes the stored user data and the given state to the listener set by initialize; with no
// listener set, nothing is called.
void AudioSession::interrupt(unsigned int state) {
  if (m_listener) m_listener(m_userData, state);
}

}  // namespace platform
