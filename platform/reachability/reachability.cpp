// Network reachability: a probe thread and a run-loop source that publishes its answers
// on the main thread.

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/runloop.h>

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

// The probe thread starts with the first host and probes each new host at once; after
// that it probes again every PROBE_INTERVAL while notifications are on. An answer counts
// only for the host it was made for: each host name has a generation, and a status is
// known once the probe of the current generation has answered.
struct Reachability::State : RunLoop::Source {
  Reachability* owner = nullptr;

  // Shared with the probe thread, under mutex.
  std::mutex mutex;
  std::condition_variable wake;      // the probe thread: a new host, notifications, stop
  std::condition_variable answered;  // the main thread, waiting for the current host's first answer
  std::string host;
  unsigned long generation = 0;  // of host, counted up by each new host name
  unsigned long answeredGeneration = 0;
  NetworkStatus probed = NetworkStatus::NotReachable;  // valid for answeredGeneration
  bool periodic = false;
  bool stop = false;
  std::thread thread;

  // Main thread.
  bool notifier = false;
  NetworkStatus published = NetworkStatus::NotReachable;

  // The status when it is known, without waiting.
  std::optional<NetworkStatus> known() {
    if (s_override) return s_override;
    std::lock_guard<std::mutex> lock(mutex);
    if (host.empty()) return NetworkStatus::NotReachable;  // nothing can be reached
    if (answeredGeneration == generation) return probed;
    return std::nullopt;
  }

  // The status, waiting for the current host's first probe when it has not answered yet.
  NetworkStatus current() {
    if (const std::optional<NetworkStatus> status = known()) return *status;
    startThread();
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [&] { return answeredGeneration == generation; });
    return probed;
  }

  void poll() override {
    const std::optional<NetworkStatus> now = known();
    if (!now || *now == published) return;
    published = *now;
    if (notifier) NotificationCenter::defaultCenter().postNotification(CHANGED_NOTIFICATION, owner);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    unsigned long done = 0;  // the generation probed last
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
      const bool due = generation != done || (periodic && std::chrono::steady_clock::now() >= next);
      if (!due) {
        if (periodic)
          wake.wait_until(lock, next);
        else
          wake.wait(lock);
        continue;
      }
      done = generation;
      const std::string target = host;
      lock.unlock();
      const NetworkStatus status = target.empty() ? NetworkStatus::NotReachable : Reachability::probe(target);
      lock.lock();
      if (done == generation) {
        probed = status;
        answeredGeneration = done;
        answered.notify_all();
      }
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
    ++m_state->generation;
  }
  m_state->wake.notify_all();
  if (!host.empty()) m_state->startThread();
}

void Reachability::startNotifier() {
  if (m_state->notifier) return;
  m_state->notifier = true;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->periodic = true;
  }
  m_state->wake.notify_all();
  m_state->startThread();
}

NetworkStatus Reachability::currentReachabilityStatus() const { return m_state->current(); }

void Reachability::setOverride(std::optional<NetworkStatus> status) {
  s_override = status;
  State& state = *shared().m_state;
  if (!status && (state.notifier || !shared().m_host.empty())) state.startThread();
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
