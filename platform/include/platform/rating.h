#ifndef PLATFORM_RATING_H
#define PLATFORM_RATING_H

// The rating prompt: told of every launch, it decides on its own whether and when to
// ask the player to rate the game.
//
// No store to rate the game in exists on this system. This stand-in counts the
// launches, keeping the count in the file "rating_launches" of the documents folder
// (platform/folders.h), and never asks.
//
// Main thread only.

namespace platform {

class RatingPrompt {
 public:
  static RatingPrompt& shared();

  /// The application was launched: the count kept in the documents folder grows by
  /// one. A count that cannot be read starts again from this launch; one that cannot be
  /// written is kept for this run only, and the system log says so ("Rating:" with the
  /// file and the error).
  void appLaunched();
  /// The launches counted, this run's included; 0 before the first appLaunched.
  long launchCount() const { return m_launches; }
  /// Whether the prompt has asked the player (never, here).
  bool hasPrompted() const { return false; }

 private:
  RatingPrompt() = default;
  long m_launches = 0;
};

}  // namespace platform

#endif
