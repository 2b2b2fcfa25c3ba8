#ifndef PLATFORM_DEVICE_H
#define PLATFORM_DEVICE_H

// Facts about the device the program runs on, as the phone's device record gave them.
// Main thread only.

#include <string>
#include <vector>

namespace platform {

struct DeviceInfo {
  /// The install's identifier: platform::deviceIdentifier() (platform/folders.h), 40
  /// lower-case hexadecimal digits kept in the documents folder.
  std::string uniqueIdentifier;
  std::string model;          ///< the kind of device ("Desktop")
  std::string systemName;     ///< the operating system's name ("Linux")
  std::string systemVersion;  ///< its version text (the kernel release)
  std::string machine;        ///< the hardware identifier of the system name record ("x86_64")
  /// The user's languages, most preferred first, as language tags ("en-GB"), from
  /// LANGUAGE, LC_ALL, LC_MESSAGES and LANG; empty when none is set.
  std::vector<std::string> preferredLanguages;
};

/// The device, read once on first use (after the documents folder is set).
const DeviceInfo& device();

/// Replaces what device() answers; null goes back to the real device. For tests.
void setDeviceForTesting(const DeviceInfo* info);

}  // namespace platform

#endif
