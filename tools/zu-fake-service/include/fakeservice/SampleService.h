// The pages of a small social service for the sample game, served by the local fake of
// the service (FakeVeltraService.h) and kept up to date with what the game
// sends: the sign-in (a form whose answer sets the service's cookie), the profile with
// the player's best scores, a leaderboard per level, the achievements, the challenges,
// the signed-out page and the Facebook settings.
//
// Its pages use the element types the sample's theme has skins for: "row" (a label and
// a link), "scorerow" (a label and a value), "text" (wrapped text), "buttonrow" (a
// button), "form_textinput" and "form_passwordinput".
//
// Thread-safe: the fake calls it on its own threads.
#ifndef FAKESERVICE_SAMPLESERVICE_H
#define FAKESERVICE_SAMPLESERVICE_H

#include <fakeservice/FakeVeltraService.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace fakeservice {

class SampleService {
 public:
  /// Sets the pages on fake and observes its requests (the fake must outlive this
  /// object, and nothing else may observe it). log, when given, hears one line per
  /// request ("POST leaderboard_score_obtained leaderboardID=... value=...").
  explicit SampleService(FakeVeltraService& fake, std::function<void(const std::string&)> log = {});
  ~SampleService();
  SampleService(const SampleService&) = delete;
  SampleService& operator=(const SampleService&) = delete;

  /// The name the player signed in with; "" before.
  std::string player() const;
  /// The best value posted for a leaderboard; -1 when none was.
  double best(const std::string& leaderboard) const;
  /// Whether the achievement was posted as obtained.
  bool unlocked(const std::string& achievement) const;

 private:
  FakeVeltraService& m_fake;
  std::function<void(const std::string&)> m_log;
  mutable std::mutex m_mutex;
  std::string m_player;
  std::map<std::string, double> m_best;
  std::map<std::string, bool> m_unlocked;

  void observe(const RecordedRequest& request);
  // Sets every page that shows the player's state. Under m_mutex.
  void publish();
};

}  // namespace fakeservice

#endif
