// The social client's test fixture: a documents folder (in memory where the system has a
// memory file system, so archive syncs cost nothing), the local fake service, the
// client's configuration pointing at it, a virtual clock for the run loop, a fixed
// device, reachability switched on, and the log captured. Restarting simulates a process
// killed between two turns of the run loop: the client's objects go, and the documents
// folder is put back exactly as it was at that moment (nothing their destructors wrote
// survives).
#ifndef TESTS_VELTRA_VELTRATESTFIXTURE_H
#define TESTS_VELTRA_VELTRATESTFIXTURE_H

#include <system/HTTP/VTAsyncPostManager.h>
#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/Session/VeltraSession.h>

#include <platform/cookies.h>
#include <platform/device.h>
#include <platform/folders.h>
#include <platform/log.h>
#include <platform/reachability.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>

#include <fakeservice/FakeVeltraService.h>
#include <support/TempFolder.h>
#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zutest {

inline const char* memoryFolderBase() {
  struct stat st;
  return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
}

class VeltraTest : public ::testing::Test {
 protected:
  static constexpr const char* APP_ID = "1234";
  static constexpr const char* APP_SECRET = "abcdefghij0123456789klmnopqrst";
  static constexpr const char* PRODUCT = "Zarnok";
  static constexpr const char* KEY_TEXT = "k3yT3x";
  static constexpr const char* FACEBOOK_KEY = "0123456789abcdef0123456789ABCDEF";
  static constexpr const char* UDID = "0123456789abcdef0123456789abcdef01234567";
  // What the service expects of this identity, worked out once apart from the code
  // (openssl md5 over the lower-cased texts, joined in the documented order) and kept
  // as known answers. The request digest: device, application id, secret, product
  // name, key text; the same with the application id "99".
  static constexpr const char* DIGEST = "0af8b1572b45717d80742b0932baad95";
  static constexpr const char* DIGEST_APP_99 = "ec01cf642e377f52b95d6c0724abbb0c";
  // Value signatures: the value text, application id, secret, product name, key text.
  static constexpr const char* SIG_1 = "7abf7bbcc957b3f2c1c3361275a3c100";              // "1"
  static constexpr const char* SIG_42_5 = "47edc838be06e506acfcd2a6085b398f";           // "42.500000"
  static constexpr const char* SIG_1234 = "68542c87c98c972e3cb596d6e26b900a";           // "1234.000000"
  static constexpr const char* SIG_1500 = "0d294115f430fadbdc8d7f47e00b023a";           // "1500.000000"

  VeltraTest() : m_folder(memoryFolderBase()), m_fake(m_folder.path()) {}

  void SetUp() override {
    platform::setDocumentsPath(m_folder.path());
    platform::setLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(m_logMutex);
      m_log.push_back(line);
    });
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setClock([this] { return m_time; });
    platform::Reachability::setOverride(platform::NetworkStatus::ReachableViaWiFi);
    platform::RunLoop::main().runDue();  // the status is settled before the client watches it
    platform::DeviceInfo device;
    device.uniqueIdentifier = UDID;
    device.model = "Desktop";
    device.systemName = "Linux";
    device.systemVersion = "6.1.0";
    device.machine = "x86_64";
    device.preferredLanguages = {"en-GB"};
    platform::setDeviceForTesting(&device);
    platform::CookieStore::shared().setStorageFile("");
    platform::CookieStore::shared().deleteAllCookies();
    VTServiceConfig::install(config());
    // Far beyond what an answer takes on a loaded machine under a sanitizer: a test that
    // wants a time-out sets a short limit and has the fake hold its answer longer.
    setTimeout(60.0);
  }

  void TearDown() override {
    dropClient();
    VTServiceConfig::uninstall();
    VeltraSession::resetForTesting();
    platform::CookieStore::shared().setStorageFile("");
    platform::CookieStore::shared().deleteAllCookies();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setClock(nullptr);
    platform::RunLoop::main().setWallClock(nullptr);
    platform::setDeviceForTesting(nullptr);
    platform::setURLConnectionConfig(platform::URLConnectionConfig());
    platform::setLogSink(nullptr);
    platform::setDocumentsPath(platform::documentsRoot());
  }

  VTServiceConfig config() const {
    VTServiceConfig c;
    c.serviceHost = m_fake.host();
    c.productName = PRODUCT;
    c.keyText = KEY_TEXT;
    c.facebookKey = FACEBOOK_KEY;
    c.caBundle = m_fake.caFile();
    return c;
  }

  /// Seconds a request may take.
  void setTimeout(double seconds) {
    platform::URLConnectionConfig c = platform::urlConnectionConfig();
    c.caBundle = m_fake.caFile();
    c.timeout = seconds;
    platform::setURLConnectionConfig(c);
  }

  /// The session started with the test identity.
  VTPrivateSession* startSession() {
    VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(APP_ID, nullptr, 1.0, "zarnok_002", APP_SECRET);
    return VTPrivateSession::sharedInstance();
  }

  /// Lets the client's objects go (their destructors run and write).
  void dropClient() {
    VTFetchManager::releaseSharedInstance();
    VTPrivateSession::releaseSharedInstance();
    VTDataStore::releaseSharedInstance();
  }

  /// A process killed now and started again: the documents folder as it is now, nothing
  /// more; the cookie store read back from its file; the run loop empty.
  void restart() {
    const std::map<std::string, std::string> files = documents();
    platform::CookieStore::shared().setStorageFile("");
    dropClient();
    platform::CookieStore::shared().deleteAllCookies();
    platform::RunLoop::main().reset();
    for (const auto& f : documents())
      if (!files.count(f.first)) std::remove((m_folder / f.first).c_str());
    for (const auto& f : files) writeFile(m_folder / f.first, f.second);
    VTServiceConfig::install(config());
    setTimeout(platform::urlConnectionConfig().timeout);
  }

  /// The files of the documents folder by name (the fake's CA file left out).
  std::map<std::string, std::string> documents() const {
    std::map<std::string, std::string> files;
    if (DIR* dir = opendir(m_folder.path().c_str())) {
      while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "fake-service-ca.pem") continue;
        files[name] = readFile(m_folder / name);
      }
      closedir(dir);
    }
    return files;
  }

  /// Turns of the run loop (real time for the network, the virtual clock standing still)
  /// until done(); false only when it never comes.
  bool runUntil(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, SAFETY_NET_SECONDS); }
  /// Runs until no transfer is under way.
  bool runUntilIdle() {
    return runUntil([] { return platform::URLConnection::activeCount() == 0; });
  }
  /// Moves the virtual clock and runs one turn.
  void advance(double seconds) {
    m_time += seconds;
    platform::RunLoop::main().runDue();
  }

  /// Signs the player in as the service would: its cookie for the base URL.
  void signIn() {
    platform::CookieStore::shared().setCookiesFromHeaders(
        {std::string(fakeservice::FakeVeltraService::SESSION_COOKIE) + "=s3ss10n; Path=/veltra/; Secure; HttpOnly; Max-Age=86400"},
        platform::URL(m_fake.baseURL()));
  }

  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
  }
  bool logged(const std::string& text) {
    for (const std::string& line : log())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  platform::URL url(const std::string& path) const { return platform::URL(m_fake.baseURL() + path); }

  TempFolder m_folder;
  fakeservice::FakeVeltraService m_fake;
  double m_time = 1000.0;
  std::mutex m_logMutex;
  std::vector<std::string> m_log;
};

}  // namespace zutest

#endif
