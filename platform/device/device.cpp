// Facts about the device.

#include <platform/device.h>
#include <platform/folders.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/utsname.h>

namespace platform {

namespace {

// "en_GB.UTF-8@euro" becomes "en-GB"; "C" and "POSIX" name no language.
std::string languageTag(std::string locale) {
  // The codeset and modifier are cut first, so "C.UTF-8" also names no language.
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string::npos) locale.resize(cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::string();
  for (char& c : locale)
    if (c == '_') c = '-';
  return locale;
}

// Every tag in LANGUAGE's colon list comes first, in order, then the first non-empty of LC_ALL,
// LC_MESSAGES and LANG. Empty tags and repeats are dropped: LANGUAGE "fr:en" with LANG
// "en_US.UTF-8" gives fr, en, en-US.
std::vector<std::string> preferredLanguages() {
  std::vector<std::string> languages;
  auto add = [&](const std::string& tag) {
    if (tag.empty()) return;
    for (const std::string& known : languages)
      if (known == tag) return;
    languages.push_back(tag);
  };
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string all = list;
    size_t start = 0;
    for (size_t colon; (colon = all.find(':', start)) != std::string::npos; start = colon + 1)
      add(languageTag(all.substr(start, colon - start)));
    add(languageTag(all.substr(start)));
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      add(languageTag(value));
      break;
    }
  }
  return languages;
}

DeviceInfo readDevice() {
  DeviceInfo info;
  info.uniqueIdentifier = deviceIdentifier();
  info.model = "Desktop";
  utsname names;
  // If uname fails, the system fields keep their defaults.
  if (uname(&names) == 0) {
    info.systemName = names.sysname;
    info.systemVersion = names.release;
    info.machine = names.machine;
  }
  info.preferredLanguages = preferredLanguages();
  return info;
}

const DeviceInfo* s_testing = nullptr;

}  // namespace

// The real facts are read once, on the first call made while no testing value is set; a testing
// value wins while it is set.
const DeviceInfo& device() {
  if (s_testing) return *s_testing;
  static const DeviceInfo real = readDevice();
  return real;
}

// Keeps a copy of info, so the caller's object may go. Null returns to the real facts. Each call
// frees the previous copy, so a reference that device() returned for it becomes invalid.
void setDeviceForTesting(const DeviceInfo* info) {
  static std::unique_ptr<DeviceInfo> copy;
  copy.reset(info ? new DeviceInfo(*info) : nullptr);
  s_testing = copy.get();
}

}  // namespace platform
