// Reachability: the probe itself, and the switch tests use with its notification.

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/runloop.h>

#include <gtest/gtest.h>

namespace {

using platform::NetworkStatus;
using platform::Reachability;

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
  int posted = 0;
  int observer = 0;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, Reachability::CHANGED_NOTIFICATION,
                                                            [&](const platform::Notification&) { ++posted; });
  Reachability::setOverride(NetworkStatus::NotReachable);
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_EQ(posted, 0);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(posted, 1);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(posted, 1);
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(posted, 2);
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(ReachabilityTest, ProbeThreadAnswersWithoutOverride) {
  Reachability& r = Reachability::shared();
  r.setHostName("127.0.0.2");
  r.startNotifier();
  Reachability::setOverride(std::nullopt);
  EXPECT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return r.currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi; }, 5.0));
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
}

}  // namespace
