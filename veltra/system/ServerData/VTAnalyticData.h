// The analytics record of a run: facts about the device and the play time, posted once
// per run by the session clock.
#ifndef VELTRA_SYSTEM_SERVERDATA_VTANALYTICDATA_H
#define VELTRA_SYSTEM_SERVERDATA_VTANALYTICDATA_H

#include <system/ServerData/VTAbstractServerData.h>

extern const char* const KVTAnalyticDataKeyOSVersion;             // "osversion"
extern const char* const KVTAnalyticDataKeyDeviceModel;           // "devicemodel"
extern const char* const KVTAnalyticDataKeyDeviceUname;           // "deviceuname"
extern const char* const KVTAnalyticDataKeyPreferredLanguage;     // "preferredlang"
extern const char* const KVTAnalyticDataKeyAppId;                 // "appid"
extern const char* const KVTAnalyticDataKeyAppVersion;            // "appversion"
extern const char* const KVTAnalyticDataKeyLastSessionLength;     // "lastsessionlength"
extern const char* const KVTAnalyticDataKeyMinsSinceLastSession;  // "minssincelast"
extern const char* const KVTAnalyticDataKeyConnectionType;        // "connection"

class VTAnalyticData : public VTAbstractServerData {
 public:
  /// An empty payload, stamped now.
  VTAnalyticData();
  /// Fills the payload from the device, the private session and reachability.
  void populateWithCurrentData();
};

#endif
