// Network reachability: a probe thread and a run-loop source that publishes its answers
// on the main thread.

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/runloop.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

const char* const Reachability::CHANGED_NOTIFICATION = "platform.reachabilityChanged";
const double Reachability::PROBE_INTERVAL = 5.0;

namespace {

std::optional<NetworkStatus> s_override;  // main thread

std::string hostWithoutPort(const std::string& host) {
  if (!host.empty() && host[0] == '[') {
    const size_t end = host.find(']');
    return end == std::string::npos ? host : host.substr(1, end - 1);
  }
  const size_t colon = host.find(':');
  if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) return host.substr(0, colon);
  return host;
}

bool isLoopback(const sockaddr* a) {
  if (a->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
  if (a->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
  return false;
}

}  // namespace

struct Reachability::State : RunLoop::Source {
  Reachability* owner = nullptr;

  // Shared with the probe thread, under mutex.
  std::mutex mutex;
  std::condition_variable wake;
  std::string host;
  bool stop = false;
  bool hostChanged = false;
  std::thread thread;
  std::atomic<int> probed{-1};  // the last probe's NetworkStatus, -1 before the first

  // Main thread.
  bool notifier = false;
  NetworkStatus published = NetworkStatus::NotReachable;

  NetworkStatus current() const {
    if (s_override) return *s_override;
    const int p = probed.load();
    return p < 0 ? NetworkStatus::NotReachable : NetworkStatus(p);
  }

  void poll() override {
    const NetworkStatus now = current();
    if (now == published) return;
    published = now;
    if (notifier) NotificationCenter::defaultCenter().postNotification(CHANGED_NOTIFICATION, owner);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
      wake.wait_until(lock, next, [&] { return stop || hostChanged; });
      if (stop) break;
      if (!hostChanged && std::chrono::steady_clock::now() < next) continue;
      hostChanged = false;
      const std::string target = host;
      lock.unlock();
      const NetworkStatus status = target.empty() ? NetworkStatus::NotReachable : Reachability::probe(target);
      probed.store(int(status));
      lock.lock();
      next = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(PROBE_INTERVAL));
    }
  }

  void startThread() {
    if (thread.joinable() || s_override) return;
    thread = std::thread([this] { run(); });
  }
};

Reachability::Reachability() : m_state(new State) {
  m_state->owner = this;
  RunLoop::main().addSource(m_state);
}

Reachability::~Reachability() {
  RunLoop::main().removeSource(m_state);
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->stop = true;
  }
  m_state->wake.notify_all();
  if (m_state->thread.joinable()) m_state->thread.join();
  delete m_state;
}

Reachability& Reachability::shared() {
  static Reachability monitor;
  return monitor;
}

void Reachability::setHostName(const std::string& host) {
  if (host == m_host) return;
  m_host = host;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->host = host;
    m_state->hostChanged = true;
  }
  m_state->wake.notify_all();
}

void Reachability::startNotifier() {
  if (m_state->notifier) return;
  m_state->notifier = true;
  m_state->startThread();
}

NetworkStatus Reachability::currentReachabilityStatus() const { return m_state->current(); }

void Reachability::setOverride(std::optional<NetworkStatus> status) {
  s_override = status;
  State& state = *shared().m_state;
  if (!status && state.notifier) state.startThread();
}

NetworkStatus Reachability::probe(const std::string& host) {
  const std::string name = hostWithoutPort(host);
  if (name.empty()) return NetworkStatus::NotReachable;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return NetworkStatus::NotReachable;
  bool v4 = false, v6 = false, loopback = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (isLoopback(a->ai_addr)) loopback = true;
    if (a->ai_family == AF_INET) v4 = true;
    if (a->ai_family == AF_INET6) v6 = true;
  }
  freeaddrinfo(found);
  if (loopback) return NetworkStatus::ReachableViaWiFi;

  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return NetworkStatus::NotReachable;
  bool usable = false;
  for (ifaddrs* i = interfaces; i && !usable; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if ((v4 && i->ifa_addr->sa_family == AF_INET) || (v6 && i->ifa_addr->sa_family == AF_INET6)) usable = true;
  }
  freeifaddrs(interfaces);
  return usable ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}

}  // namespace platform
