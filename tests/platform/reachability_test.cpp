// Reachability: the probe itself, the monitor's answers for the host it watches, the
// switch tests use with its notification, and a resolver that does not answer: the main
// thread and the monitor's end never wait for it. No test here asks the machine's own
// name server: names go through a resolver of the test's.

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/runloop.h>

#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::NetworkStatus;
using platform::Reachability;

// Counts the change notifications one monitor posts while it lives.
struct Changes {
  int posted = 0;
  explicit Changes(const Reachability& from) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, Reachability::CHANGED_NOTIFICATION, [this, &from](const platform::Notification& n) {
          if (n.object == &from) ++posted;
        });
  }
  ~Changes() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
};

// The test's resolver: numeric addresses stand for themselves, two names are on
// loopback, and no other name resolves.
std::vector<sockaddr_storage> knownNames(const std::string& name) {
  const std::string numeric = name == "service.test" || name == "other.test" ? "127.0.0.1" : name;
  sockaddr_storage address;
  std::memset(&address, 0, sizeof address);
  auto* in = reinterpret_cast<sockaddr_in*>(&address);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, numeric.c_str(), &in->sin_addr) == 1) {
    in->sin_family = AF_INET;
    return {address};
  }
  if (inet_pton(AF_INET6, numeric.c_str(), &in6->sin6_addr) == 1) {
    in6->sin6_family = AF_INET6;
    return {address};
  }
  return {};
}

// A resolver that holds every call until the test lets it go (or the tests' safety net
// passes), and then knows the names knownNames knows. Gates live as long as the process:
// a probe let go may still be leaving one when its test ends.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  int returned = 0;
  bool open = false;

  static Gate* s_current;

  static std::vector<sockaddr_storage> resolve(const std::string& name) {
    Gate& gate = *s_current;
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.entered;
    gate.changed.notify_all();
    gate.changed.wait_for(lock, std::chrono::duration<double>(zutest::SAFETY_NET_SECONDS), [&] { return gate.open; });
    ++gate.returned;
    gate.changed.notify_all();
    return knownNames(name);
  }
  int count(const int Gate::*which) {
    std::lock_guard<std::mutex> lock(mutex);
    return this->*which;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Waits until calls have entered the resolver (or returned from it).
  bool waitFor(const int Gate::*which, int calls) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::duration<double>(zutest::SAFETY_NET_SECONDS),
                            [&] { return this->*which >= calls; });
  }
};
Gate* Gate::s_current = nullptr;
Gate s_answersLate, s_heldAtTheEnd;

// Probing on, with the test's resolver; back to the switch and the system's resolver at
// the end.
class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reachability::setOverride(std::nullopt);
    Reachability::setResolver(&knownNames);
  }
  void TearDown() override {
    Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
    Reachability::setResolver(nullptr);
  }
  // Turns the main run loop until the monitor has posted that many changes.
  static bool postedBy(const Changes& changes, int count) {
    return zutest::waitUntil([&] { return changes.posted >= count; },
                             [] {
                               platform::RunLoop::main().runDue();
                               std::this_thread::yield();
                             });
  }
};

TEST_F(ReachabilityTest, ProbeAnswersForLoopbackAndUnknownNames) {
  Reachability::setResolver(nullptr);  // numeric addresses, which no name server sees
  EXPECT_EQ(Reachability::probe("127.0.0.1:443"), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Reachability::probe("[::1]:443"), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Reachability::probe(""), NetworkStatus::NotReachable);
  Reachability::setResolver(&knownNames);
  EXPECT_EQ(Reachability::probe("service.test:443"), NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Reachability::probe("no-such-host.test"), NetworkStatus::NotReachable);
}

TEST_F(ReachabilityTest, OverrideChangesArePostedInTheNextTurn) {
  Reachability& r = Reachability::shared();
  Reachability::setOverride(NetworkStatus::ReachableViaWiFi);
  r.setHostName("127.0.0.1");
  r.startNotifier();
  platform::RunLoop::main().runDue();
  Changes changes(r);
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

// Each host named is probed, and its answer is published on the main run loop once,
// whether it came before or after the main thread first asked.
TEST_F(ReachabilityTest, EachHostsAnswerIsPublishedOnce) {
  Reachability r;
  r.startNotifier();
  platform::RunLoop::main().runDue();  // no host: "not reachable" is settled
  Changes changes(r);
  const struct {
    const char* host;
    NetworkStatus status;
  } cases[] = {
      {"127.0.0.2", NetworkStatus::ReachableViaWiFi},
      {"no-such-host.test", NetworkStatus::NotReachable},
      {"[::1]:8443", NetworkStatus::ReachableViaWiFi},
      {"", NetworkStatus::NotReachable},
      {"service.test:443", NetworkStatus::ReachableViaWiFi},
  };
  int expected = 0;
  for (const auto& c : cases) {
    r.setHostName(c.host);
    ASSERT_TRUE(postedBy(changes, ++expected)) << c.host;
    EXPECT_EQ(r.currentReachabilityStatus(), c.status) << c.host;
    platform::RunLoop::main().runDue();
    EXPECT_EQ(changes.posted, expected) << c.host;
  }
}

// A resolver that does not answer (a name server that never does) holds neither the
// main thread nor the monitor's end: the status reads "not reachable" (never the answer
// for the host watched before) while the resolver is held, the answer that comes later
// is published once, and a monitor ends while its probe is still inside the resolver.
TEST_F(ReachabilityTest, AResolverThatDoesNotAnswerHoldsNothing) {
  Gate& gate = s_answersLate;
  Gate::s_current = &gate;
  auto r = std::make_unique<Reachability>();
  r->startNotifier();
  Changes changes(*r);
  r->setHostName("127.0.0.1");
  ASSERT_TRUE(postedBy(changes, 1));
  ASSERT_EQ(r->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);

  Reachability::setResolver(&Gate::resolve);
  r->setHostName("service.test");
  ASSERT_TRUE(gate.waitFor(&Gate::entered, 1));
  EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_EQ(gate.count(&Gate::returned), 0);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 2);  // to "not reachable", as the main thread read it

  gate.release();
  ASSERT_TRUE(postedBy(changes, 3));
  EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
  platform::RunLoop::main().runDue();
  EXPECT_EQ(changes.posted, 3);

  // The end, with a probe held inside the resolver.
  Gate& held = s_heldAtTheEnd;
  Gate::s_current = &held;
  r->setHostName("other.test");
  ASSERT_TRUE(held.waitFor(&Gate::entered, 1));
  r.reset();
  EXPECT_EQ(held.count(&Gate::returned), 0) << "the monitor's end waited for the resolver";
  // The probe, let go, finishes on its own.
  held.release();
  ASSERT_TRUE(held.waitFor(&Gate::returned, 1));
  Reachability::setResolver(nullptr);
}

}  // namespace
