// Facts about the device.

#include <platform/device.h>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

std::string sha1Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
  static const char* const HEX = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += HEX[digest[i] >> 4];
    hex += HEX[digest[i] & 15];
  }
  return hex;
}

std::string machineIdentifier() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in && std::getline(in, id) && !id.empty()) return id;
  }
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  return host;
}

// "en_GB.UTF-8@euro" becomes "en-GB"; "C" and "POSIX" name no language.
std::string languageTag(std::string locale) {
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string::npos) locale.resize(cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::string();
  for (char& c : locale)
    if (c == '_') c = '-';
  return locale;
}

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
  info.uniqueIdentifier = sha1Hex("zu device " + machineIdentifier());
  info.model = "Desktop";
  utsname names;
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

const DeviceInfo& device() {
  if (s_testing) return *s_testing;
  static const DeviceInfo real = readDevice();
  return real;
}

void setDeviceForTesting(const DeviceInfo* info) {
  static std::unique_ptr<DeviceInfo> copy;
  copy.reset(info ? new DeviceInfo(*info) : nullptr);
  s_testing = copy.get();
}

}  // namespace platform
