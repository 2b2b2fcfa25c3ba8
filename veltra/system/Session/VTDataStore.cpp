// The persistent key-value store.

#include <system/Session/VTDataStore.h>
#include <system/VTArchive.h>

// ARCHIVE_NAME names both the file under the documents folder and the archive inside it, so
// writeToFile and readFromFile always meet the same archive.
const char* const VTDataStoreKeyFirstRun = "firstrun";
const char* const VTDataStoreKeyCurrentSessionMinutes = "currentsessionmins";
const char* const VTDataStoreKeyLastSessionInterval = "lastsessioninterval";
const char* const VTDataStoreKeyChallengeId = "challengeid";
const char* const VTDataStoreKeyChallengeConfig = "challengeconfig";
const char* const VTDataStoreKeyFBPermission = "fbpermission";
const char* const KVTDataStoreKeySignIn = "signin";
const char* const VTDataStoreKeyUserLoggedIn = "userloggedin";
const char* const KVTDataStoreKey = "VTAchievementBuffer";
const char* const KVTDataStoreKeyPopups = "VTAchievementBufferPopups";

namespace {
const char* const ARCHIVE_NAME = "DataStore";
}

lang::Ptr<VTDataStore> VTDataStore::sm_instance;

// The file is read in the constructor, so the first caller of sharedInstance already sees the
// stored values.
VTDataStore::VTDataStore() : m_path(VTArchive::documentsPath(ARCHIVE_NAME)) { readFromFile(); }

VTDataStore* VTDataStore::sharedInstance() {
  // The store is made on first request and kept in sm_instance until releaseSharedInstance.
  if (!sm_instance) sm_instance = new VTDataStore();
  return sm_instance;
}

void VTDataStore::releaseSharedInstance() {
  if (!sm_instance) return;
  // The dictionary is written before the instance is dropped, so changes not yet written still
  // reach the file.
  sm_instance->writeToFile();
  sm_instance = nullptr;
}

bool VTDataStore::writeToFile() { return VTArchive::write(m_path, ARCHIVE_NAME, m_dictionary); }

void VTDataStore::readFromFile() {
  nlohmann::json root;
  // A failed read or a root that is not an object (an array, a number) gives an empty object, so
  // dictionary() is always a JSON object.
  if (VTArchive::read(m_path, ARCHIVE_NAME, root) && root.is_object())
    m_dictionary = std::move(root);
  else
    m_dictionary = nlohmann::json::object();
}
