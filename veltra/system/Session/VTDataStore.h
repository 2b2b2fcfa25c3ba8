// The client's persistent key-value store, the archive "DataStore" in the documents
// folder. Writers change the dictionary and then call writeToFile themselves. Main thread.
#ifndef VELTRA_SYSTEM_SESSION_VTDATASTORE_H
#define VELTRA_SYSTEM_SESSION_VTDATASTORE_H

#include <lang/Object.h>
#include <lang/Ptr.h>

#include <nlohmann/json.hpp>

#include <string>

extern const char* const VTDataStoreKeyFirstRun;                // "firstrun"
extern const char* const VTDataStoreKeyCurrentSessionMinutes;   // "currentsessionmins"
extern const char* const VTDataStoreKeyLastSessionInterval;     // "lastsessioninterval"
extern const char* const VTDataStoreKeyChallengeId;             // "challengeid"
extern const char* const VTDataStoreKeyChallengeConfig;         // "challengeconfig"
extern const char* const VTDataStoreKeyFBPermission;            // "fbpermission"
extern const char* const KVTDataStoreKeySignIn;                 // "signin"
extern const char* const VTDataStoreKeyUserLoggedIn;            // "userloggedin"
extern const char* const KVTDataStoreKey;                       // "VTAchievementBuffer"
extern const char* const KVTDataStoreKeyPopups;                 // "VTAchievementBufferPopups"

class VTDataStore : public lang::Object {
 public:
  /// The store, read from its file when first asked for.
  static VTDataStore* sharedInstance();
  /// Writes, releases and forgets the store.
  static void releaseSharedInstance();

  /// The dictionary (a JSON object); change it, then writeToFile.
  nlohmann::json& dictionary() { return m_dictionary; }

  /// Archives the dictionary at once; false, logged, when it could not be written.
  bool writeToFile();
  /// Replaces the dictionary by the file's; an empty one when the file holds none.
  void readFromFile();

 private:
  VTDataStore();
  nlohmann::json m_dictionary;
  std::string m_path;
  static lang::Ptr<VTDataStore> sm_instance;
};

#endif
