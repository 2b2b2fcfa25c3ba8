// The analytics record of a run.

#include <system/ServerData/VTAnalyticData.h>
#include <system/Session/VTPrivateSession.h>

#include <platform/device.h>
#include <platform/reachability.h>

const char* const KVTAnalyticDataKeyOSVersion = "osversion";
const char* const KVTAnalyticDataKeyDeviceModel = "devicemodel";
const char* const KVTAnalyticDataKeyDeviceUname = "deviceuname";
const char* const KVTAnalyticDataKeyPreferredLanguage = "preferredlang";
const char* const KVTAnalyticDataKeyAppId = "appid";
const char* const KVTAnalyticDataKeyAppVersion = "appversion";
const char* const KVTAnalyticDataKeyLastSessionLength = "lastsessionlength";
const char* const KVTAnalyticDataKeyMinsSinceLastSession = "minssincelast";
const char* const KVTAnalyticDataKeyConnectionType = "connection";

// The empty object gives the record a payload before populateWithCurrentData runs; an envelope
// read replaces it with its "data".
VTAnalyticData::VTAnalyticData() {
  set_dataType(VTDataTypeAnalytic);
  set_mainDataDictionary(nlohmann::json::object());
}

void VTAnalyticData::populateWithCurrentData() {
  const platform::DeviceInfo& device = platform::device();
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  nlohmann::json& data = _mainDataDictionary();
  // A payload that is null or not an object, as after reading an envelope without "data", is
  // replaced by an empty object before the keys are written. Each key written below overwrites the
  // value from any earlier fill.
  if (!data.is_object()) data = nlohmann::json::object();
  data[KVTAnalyticDataKeyOSVersion] = device.systemVersion;
  data[KVTAnalyticDataKeyDeviceModel] = device.model;
  data[KVTAnalyticDataKeyDeviceUname] = device.machine;
  // Only the first preferred language is sent, and the key is left out when the list is empty. An
  // empty app id is also left out.
  if (!device.preferredLanguages.empty()) data[KVTAnalyticDataKeyPreferredLanguage] = device.preferredLanguages.front();
  if (!session->_appId().empty()) data[KVTAnalyticDataKeyAppId] = session->_appId();
  data[KVTAnalyticDataKeyAppVersion] = session->_version();
  data[KVTAnalyticDataKeyLastSessionLength] = session->_lastSessionMinutes();
  data[KVTAnalyticDataKeyMinsSinceLastSession] = session->_minsSinceLastSession();
  // WWAN is reported as "cell", Wi-Fi as "wifi", and every other status as "none".
  switch (platform::Reachability::shared().currentReachabilityStatus()) {
    case platform::NetworkStatus::ReachableViaWWAN: data[KVTAnalyticDataKeyConnectionType] = "cell"; break;
    case platform::NetworkStatus::ReachableViaWiFi: data[KVTAnalyticDataKeyConnectionType] = "wifi"; break;
    default: data[KVTAnalyticDataKeyConnectionType] = "none"; break;
  }
}
