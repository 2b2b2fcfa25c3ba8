// Device-token records.

#include <system/ServerData/VTDeviceToken.h>

VTDeviceToken::VTDeviceToken() {
  set_dataType(VTDataTypeDeviceToken);
  // Token records start marked not to be cached.
  set_doNotCacheOverride(true);
}

VTDeviceToken::VTDeviceToken(const std::string* token) : VTDeviceToken() {
  if (!token) return;
  static const char* const HEX = "0123456789abcdef";
  std::string body;
  body.reserve(token->size() * 2);
  for (unsigned char byte : *token) {
    // The high nibble comes first, so byte 0xAB gives "ab" and byte 0x01 gives "01".
    body += HEX[byte >> 4];
    body += HEX[byte & 15];
  }
  set_postData(body);
}
