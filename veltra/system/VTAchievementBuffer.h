// The buffer between the game's scores and achievements and the post queue: it
// remembers, across runs (in the data store), the best value posted per leaderboard and
// the state posted per achievement, posts only improvements and changes, replaces an
// older unsent post of the same board or achievement, and shows the "Achievement" popup
// once per achievement (every time when asked). Main thread.
#ifndef VELTRA_SYSTEM_VTACHIEVEMENTBUFFER_H
#define VELTRA_SYSTEM_VTACHIEVEMENTBUFFER_H

#include <lang/Object.h>

#include <nlohmann/json.hpp>

#include <string>

class VTAchievementBuffer : public lang::Object {
 public:
  /// Loads both records from the data store.
  VTAchievementBuffer();

  void postLeaderboardResultForLeaderboardIdLowestValFirst(double value, const std::string& leaderboardId, bool lowestValFirst);
  void postAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                            const std::string& description, bool alwaysPopup);

  /// Build the signed bodiless post and queue it, replacing pending posts of the same
  /// identifier. Identifiers are percent-encoded into the query.
  void doPostLeaderboardResultForLeaderboardId(double value, const std::string& leaderboardId);
  void doPostAchievementWasObtainedWithDescriptionAlwaysPopup(const std::string& achievementId, bool obtained,
                                                              const std::string& description, bool alwaysPopup);

  /// Remove the posts of exactly this identifier that are not running yet.
  void clearPostQueueForLeaderboardId(const std::string& leaderboardId);
  void clearPostQueueForAchievementId(const std::string& achievementId);

  /// Forgets every best value and state (the popup record stays) and writes.
  void clearBuffer();
  void writeToFile();
  void loadFromFile();

  /// Best values (single-precision numbers) and achievement states (booleans) by id.
  const nlohmann::json& _dictionary() const { return m_dictionary; }
  /// True for each achievement whose popup was shown.
  const nlohmann::json& _popupDictionary() const { return m_popupDictionary; }

 private:
  nlohmann::json m_dictionary;
  nlohmann::json m_popupDictionary;
};

#endif
