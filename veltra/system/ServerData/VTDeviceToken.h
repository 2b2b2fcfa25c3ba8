// The push device token, posted as its request body; never cached or kept past its run.
#ifndef VELTRA_SYSTEM_SERVERDATA_VTDEVICETOKEN_H
#define VELTRA_SYSTEM_SERVERDATA_VTDEVICETOKEN_H

#include <system/ServerData/VTAbstractServerData.h>

#include <string>

class VTDeviceToken : public VTAbstractServerData {
 public:
  /// A token record without a body.
  VTDeviceToken();
  /// A token record whose body is the token's bytes as lower-case hexadecimal ASCII
  /// ("01abcdef" for 01 AB CD EF); token null gives no body.
  explicit VTDeviceToken(const std::string* token);
};

#endif
