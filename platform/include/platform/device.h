#ifndef PLATFORM_DEVICE_H
#define PLATFORM_DEVICE_H

// Facts about the device the program runs on, as the phone's device record gave them.
// Main thread only.

#include <string>
#include <vector>

namespace platform {

struct DeviceInfo {
  /// A stable identifier of this machine: 40 lower-case hexadecimal digits, a SHA-1
  /// of the system's machine identifier (so the machine identifier itself never leaves
  /// the machine); of the host name when the system has none.
  std::string uniqueIdentifier;
  std::string model;          ///< the kind of device ("Desktop")
  std::string systemName;     ///< the operating system's name ("Linux")
  std::string systemVersion;  ///< its version text (the kernel release)
  std::string machine;        ///< the hardware identifier of the system name record ("x86_64")
  /// The user's languages, most preferred first, as language tags ("en-GB"), from
  /// LANGUAGE, LC_ALL, LC_MESSAGES and LANG; empty when none is set.
  std::vector<std::string> preferredLanguages;
};

/// The device, read once on first use.
const DeviceInfo& device();

/// Replaces what device() answers; null goes back to the real device. For tests.
void setDeviceForTesting(const DeviceInfo* info);

}  // namespace platform

#endif
