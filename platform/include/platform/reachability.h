#ifndef PLATFORM_REACHABILITY_H
#define PLATFORM_REACHABILITY_H

// Network reachability: whether a host can be reached at all, without sending it
// anything. A probe resolves the host's name and looks for a network interface that
// is up and could carry the traffic (a loopback address needs none). Probes run on a
// thread of their own: a host is probed as soon as it is named, and again every
// PROBE_INTERVAL once notifications are on. Their answers are read on the main run
// loop, which posts CHANGED_NOTIFICATION on the default notification centre whenever
// the status changes.
//
// The main thread never waits long for a probe: a resolver may take many seconds to
// give up on a name server that never answers. Asked before a host's first probe has
// answered, the monitor waits for that answer at most FIRST_ANSWER_WAIT, once per host;
// after that the host reads as not reachable until the answer arrives, which is then
// published as any later change is. Ending the monitor never waits for a probe either:
// a probe still resolving finishes on its own and its answer is dropped.
//
// Tests may switch the probe off and set the status themselves (setOverride), or put a
// resolver of their own in the system's place (setResolver).
//
// Main thread only, apart from the probe thread this facility owns.

#include <sys/socket.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class NetworkStatus {
  NotReachable = 0,
  ReachableViaWWAN = 1,  ///< over a cellular network (never reported on a desktop)
  ReachableViaWiFi = 2,  ///< over any other network, or the host is this machine
};

class Reachability {
 public:
  /// The name of the notification posted when the status changes; its object is the
  /// monitor.
  static const char* const CHANGED_NOTIFICATION;
  /// Seconds between two probes while notifications are on.
  static const double PROBE_INTERVAL;
  /// The longest the main thread waits for a host's first answer, in seconds.
  static const double FIRST_ANSWER_WAIT;

  /// The process's monitor.
  static Reachability& shared();

  /// A monitor of its own, with no host: the process uses shared(); tests make their
  /// own to see one start and end.
  Reachability();
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  /// The host to probe, with or without ":port". A new host starts a new probe at once;
  /// until it answers, the status of the new host is not known.
  void setHostName(const std::string& host);
  const std::string& hostName() const { return m_host; }

  /// Turns notifications on: probes run every PROBE_INTERVAL from now on. Repeating it
  /// does nothing more.
  void startNotifier();

  /// The status of the host as the last probe found it (NotReachable without a host).
  /// Before the host's first probe has answered, the first call waits for it at most
  /// FIRST_ANSWER_WAIT; until it answers, the host is NotReachable.
  NetworkStatus currentReachabilityStatus() const;

  /// Forces the status and stops using probes; a change is posted in the next turn of
  /// the run loop. nullopt goes back to probing. For tests.
  static void setOverride(std::optional<NetworkStatus> status);

  /// One blocking probe of a host, as the probe thread makes it. For tests.
  static NetworkStatus probe(const std::string& host);

  /// What a probe learns of a host name (without its port): its addresses, none when
  /// the name does not resolve. Called on the probe thread; it may block.
  using Resolver = std::vector<sockaddr_storage> (*)(const std::string& name);
  /// Puts a resolver in the place of the system's (getaddrinfo); null for the system's
  /// again. For tests that hold a probe where they need it, on a machine of any speed
  /// and whatever its name server does.
  static void setResolver(Resolver resolver);

  struct State;

 private:
  std::string m_host;
  std::unique_ptr<State> m_state;
};

}  // namespace platform

#endif
