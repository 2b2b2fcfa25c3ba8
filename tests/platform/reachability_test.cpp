// Reachability: the probe itself, the monitor's answers for the host it watches, and the
// switch tests use with its notification.

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/runloop.h>

#include <gtest/gtest.h>

namespace {

using platform::NetworkStatus;
using platform::Reachability;

// Counts the change notifications posted while it lives.
struct Changes {
  int posted = 0;
  Changes() {
    platform::NotificationCenter::defaultCenter().addObserver(this, Reachability::CHANGED_NOTIFICATION,
                                                              [this](const platform::Notification&) { ++posted; });
  }
  ~Changes() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
};

TEST(ReachabilityTest, ProbeAnswersForLoopbackAndUnknownNames) {
  EXPECT_EQ(Reachability::probe("127.0.0.1:443"), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Reachability::probe("[::1]:443"), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Reachability::probe("no-such-host.invalid"), NetworkStatus::NotReachable);
  EXPECT_EQ(Reachability::probe(""), NetworkStatus::NotReachable);
}

TEST(ReachabilityTest, OverrideChangesArePostedInTheNextTurn) {
  Reachability& r = Reachability::shared();
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
  r.setHostName("127.0.0.1");
  r.startNotifier();
  platform::RunLoop::main().runDue();
  Changes changes;
  Reachability::setOverride(NetworkStatus::NotReachable);
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_EQ(changes.posted, 0);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 1);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 1);
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 2);
}

// Asked at once, before any notifier or turn of the run loop, the monitor answers for the
// host as the probe finds it: never "not reachable" merely because no probe has answered
// yet, and never the answer for the host it watched before.
TEST(ReachabilityTest, AHostIsProbedWhenNamedAndItsStatusIsNeverGuessed) {
  Reachability& r = Reachability::shared();
  Reachability::setOverride(std::nullopt);
  const struct {
    const char* host;
    NetworkStatus status;
  } cases[] = {
      {"127.0.0.2", NetworkStatus::ReachableViaWiFi},
      {"no-such-host.invalid", NetworkStatus::NotReachable},
      {"[::1]:8443", NetworkStatus::ReachableViaWiFi},
      {"", NetworkStatus::NotReachable},
      {"localhost:443", NetworkStatus::ReachableViaWiFi},
  };
  for (const auto& c : cases) {
    r.setHostName(c.host);
    EXPECT_EQ(r.currentReachabilityStatus(), c.status) << c.host;
  }
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
}

// Once notifications are on, a probe's answer that changes the status is posted in a turn
// of the main run loop, once.
TEST(ReachabilityTest, AProbedChangeIsPostedOnTheMainRunLoop) {
  Reachability& r = Reachability::shared();
  Reachability::setOverride(std::nullopt);
  r.setHostName("");
  r.startNotifier();
  platform::RunLoop::main().runDue();  // "not reachable" is settled
  Changes changes;
  r.setHostName("127.0.0.3");
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(changes.posted, 0);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 1);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 1);
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
}

}  // namespace
