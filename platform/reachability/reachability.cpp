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
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

const char* const Reachability::CHANGED_NOTIFICATION = "platform.reachabilityChanged";
const double Reachability::PROBE_INTERVAL = 5.0;
const double Reachability::FIRST_ANSWER_WAIT = 0.25;

namespace {

std::optional<NetworkStatus> s_override;  // main thread
std::atomic<Reachability::Resolver> s_resolver{nullptr};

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

// The system's resolver.
std::vector<sockaddr_storage> resolve(const std::string& name) {
  std::vector<sockaddr_storage> addresses;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (!a->ai_addr || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage address;
    std::memset(&address, 0, sizeof address);
    std::memcpy(&address, a->ai_addr, a->ai_addrlen);
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  return addresses;
}

// What the probe thread and the monitor share. The thread holds it too, so that a
// monitor can end while a probe is still inside the resolver.
struct Probing {
  std::mutex mutex;
  std::condition_variable wake;      // the probe thread: a new host, notifications, stop
  std::condition_variable answered;  // the main thread, waiting for the current host's first answer
  std::string host;
  unsigned long generation = 0;  // of host, counted up by each new host name
  unsigned long answeredGeneration = 0;
  NetworkStatus probed = NetworkStatus::NotReachable;  // valid for answeredGeneration
  bool periodic = false;
  bool probing = false;  // the thread is inside a probe
  bool stop = false;

  // The probe thread starts with the first host and probes each new host at once; after
  // that it probes again every PROBE_INTERVAL while notifications are on. An answer
  // counts only for the host it was made for.
  static void run(const std::shared_ptr<Probing>& self) {
    Probing& p = *self;
    std::unique_lock<std::mutex> lock(p.mutex);
    unsigned long done = 0;  // the generation probed last
    auto next = std::chrono::steady_clock::now();
    while (!p.stop) {
      const bool due = p.generation != done || (p.periodic && std::chrono::steady_clock::now() >= next);
      if (!due) {
        if (p.periodic)
          p.wake.wait_until(lock, next);
        else
          p.wake.wait(lock);
        continue;
      }
      done = p.generation;
      const std::string target = p.host;
      p.probing = true;
      lock.unlock();
      const NetworkStatus status = target.empty() ? NetworkStatus::NotReachable : Reachability::probe(target);
      lock.lock();
      p.probing = false;
      if (done == p.generation && !p.stop) {
        p.probed = status;
        p.answeredGeneration = done;
        p.answered.notify_all();
      }
      next = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(Reachability::PROBE_INTERVAL));
    }
  }
};

}  // namespace

// The monitor's side, on the main thread: the run-loop source that publishes answers.
struct Reachability::State : RunLoop::Source {
  Reachability* owner = nullptr;
  std::shared_ptr<Probing> probing = std::make_shared<Probing>();
  std::thread thread;

  bool notifier = false;
  NetworkStatus published = NetworkStatus::NotReachable;
  // The host generation whose first answer the main thread has waited for: from then on
  // that host reads as not reachable until it answers.
  unsigned long waited = 0;

  // The status as the main thread reads it without waiting, when there is one.
  std::optional<NetworkStatus> reported() {
    if (s_override) return s_override;
    std::lock_guard<std::mutex> lock(probing->mutex);
    if (probing->host.empty()) return NetworkStatus::NotReachable;  // nothing can be reached
    if (probing->answeredGeneration == probing->generation) return probing->probed;
    if (waited == probing->generation) return NetworkStatus::NotReachable;
    return std::nullopt;
  }

  // The status, waiting a little for the current host's first answer the first time.
  NetworkStatus current() {
    if (const std::optional<NetworkStatus> status = reported()) return *status;
    startThread();
    std::unique_lock<std::mutex> lock(probing->mutex);
    Probing& p = *probing;
    const bool answered = p.answered.wait_for(lock, std::chrono::duration<double>(FIRST_ANSWER_WAIT),
                                              [&] { return p.answeredGeneration == p.generation; });
    waited = p.generation;
    return answered ? p.probed : NetworkStatus::NotReachable;
  }

  void poll() override {
    const std::optional<NetworkStatus> now = reported();
    if (!now || *now == published) return;
    published = *now;
    if (notifier) NotificationCenter::defaultCenter().postNotification(CHANGED_NOTIFICATION, owner);
  }

  void startThread() {
    if (thread.joinable() || s_override) return;
    std::shared_ptr<Probing> shared = probing;
    thread = std::thread([shared] { Probing::run(shared); });
  }

  // Stops the probe thread. A thread waiting for work ends at once and is joined; one
  // inside a probe is let go, and ends when its resolver returns.
  void stopThread() {
    bool inProbe;
    {
      std::lock_guard<std::mutex> lock(probing->mutex);
      probing->stop = true;
      inProbe = probing->probing;
    }
    probing->wake.notify_all();
    if (!thread.joinable()) return;
    if (inProbe)
      thread.detach();
    else
      thread.join();
  }
};

Reachability::Reachability() : m_state(new State) {
  m_state->owner = this;
  RunLoop::main().addSource(m_state.get());
}

Reachability::~Reachability() {
  RunLoop::main().removeSource(m_state.get());
  m_state->stopThread();
}

Reachability& Reachability::shared() {
  static Reachability monitor;
  return monitor;
}

void Reachability::setHostName(const std::string& host) {
  if (host == m_host) return;
  m_host = host;
  {
    std::lock_guard<std::mutex> lock(m_state->probing->mutex);
    m_state->probing->host = host;
    ++m_state->probing->generation;
  }
  m_state->probing->wake.notify_all();
  if (!host.empty()) m_state->startThread();
}

void Reachability::startNotifier() {
  if (m_state->notifier) return;
  m_state->notifier = true;
  {
    std::lock_guard<std::mutex> lock(m_state->probing->mutex);
    m_state->probing->periodic = true;
  }
  m_state->probing->wake.notify_all();
  m_state->startThread();
}

NetworkStatus Reachability::currentReachabilityStatus() const { return m_state->current(); }

void Reachability::setOverride(std::optional<NetworkStatus> status) {
  s_override = status;
  State& state = *shared().m_state;
  if (!status && (state.notifier || !shared().m_host.empty())) state.startThread();
}

void Reachability::setResolver(Resolver resolver) { s_resolver.store(resolver); }

NetworkStatus Reachability::probe(const std::string& host) {
  const std::string name = hostWithoutPort(host);
  if (name.empty()) return NetworkStatus::NotReachable;
  const Resolver resolver = s_resolver.load();
  const std::vector<sockaddr_storage> addresses = resolver ? resolver(name) : resolve(name);
  if (addresses.empty()) return NetworkStatus::NotReachable;
  bool v4 = false, v6 = false, loopback = false;
  for (const sockaddr_storage& address : addresses) {
    const sockaddr* a = reinterpret_cast<const sockaddr*>(&address);
    if (isLoopback(a)) loopback = true;
    if (a->sa_family == AF_INET) v4 = true;
    if (a->sa_family == AF_INET6) v6 = true;
  }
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
