#ifndef PLATFORM_AUDIO_SESSION_H
#define PLATFORM_AUDIO_SESSION_H

// The application's audio session: its category, whether it is active, and the
// listener that hears interruptions (a call, an alarm; on the desktop the keys "I" and
// "O", headless an injected event, application.h). One for the process; main thread
// only. Nothing here changes how the sound output plays: the listener decides that.

namespace platform {

class AudioSession {
 public:
  /// The interruption states the listener hears.
  enum InterruptionState { END_INTERRUPTION = 0, BEGIN_INTERRUPTION = 1 };
  enum Category { CATEGORY_NONE, CATEGORY_AMBIENT_SOUND };

  using InterruptionListener = void (*)(void* userData, unsigned int state);

  /// The process's audio session.
  static AudioSession& shared();

  /// Sets the interruption listener and its user data (null: none). Returns 0.
  int initialize(InterruptionListener listener, void* userData);
  /// Returns 0.
  int setCategory(Category category);
  Category category() const { return m_category; }
  /// Returns 0.
  int setActive(bool active);
  bool isActive() const { return m_active; }

  /// For the back ends: tells the listener, if there is one.
  void interrupt(unsigned int state);

 private:
  InterruptionListener m_listener = nullptr;
  void* m_userData = nullptr;
  Category m_category = CATEGORY_NONE;
  bool m_active = false;
};

}  // namespace platform

#endif
