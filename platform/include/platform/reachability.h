#ifndef PLATFORM_REACHABILITY_H
#define PLATFORM_REACHABILITY_H

// Network reachability: whether a host can be reached at all, without sending it
// anything. A probe resolves the host's name and looks for a network interface that
// is up and could carry the traffic (a loopback address needs none). Probes run on a
// thread of their own: a host is probed as soon as it is named, and again every
// PROBE_INTERVAL once notifications are on. Their answers are read on the main run
// loop, which posts CHANGED_NOTIFICATION on the default notification centre whenever
// the status changes. A status is never guessed: asked before the host's first probe
// has answered, the monitor waits for that answer.
//
// Tests may switch the probe off and set the status themselves (setOverride).
//
// Main thread only, apart from the probe thread this facility owns.

#include <optional>
#include <string>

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

  /// The process's monitor.
  static Reachability& shared();

  /// The host to probe, with or without ":port". A new host starts a new probe at once;
  /// until it answers, the status of the new host is not known.
  void setHostName(const std::string& host);
  const std::string& hostName() const { return m_host; }

  /// Turns notifications on: probes run every PROBE_INTERVAL from now on. Repeating it
  /// does nothing more.
  void startNotifier();

  /// The status of the host as the last probe found it (NotReachable without a host).
  /// Before the host's first probe has answered, this blocks until it has: the probe
  /// resolves the name, which may take as long as the resolver does.
  NetworkStatus currentReachabilityStatus() const;

  /// Forces the status and stops using probes; a change is posted in the next turn of
  /// the run loop. nullopt goes back to probing. For tests.
  static void setOverride(std::optional<NetworkStatus> status);

  /// One blocking probe of a host, as the probe thread makes it. For tests.
  static NetworkStatus probe(const std::string& host);

  struct State;

 private:
  Reachability();
  ~Reachability();

  std::string m_host;
  State* m_state;
};

}  // namespace platform

#endif
