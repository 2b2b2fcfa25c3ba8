// The notification centre: delivery by name, order, and changes during a delivery.

#include <platform/notifications.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameInRegistrationOrder) {
  NotificationCenter center;
  std::string seen;
  // a and b serve only as distinct observer addresses.
  int a = 0, b = 0;
  center.addObserver(&a, "n", [&](const Notification& n) { seen += "a" + n.userInfo.value("x", std::string()); });
  center.addObserver(&b, "n", [&](const Notification&) { seen += "b"; });
  center.addObserver(&b, "other", [&](const Notification&) { seen += "!"; });
  // Only observers of n run, in the order they were added, giving "a1b". b's observer of other
  // stays silent.
  center.postNotification("n", &center, {{"x", "1"}});
  EXPECT_EQ(seen, "a1b");
  // Given only the object, removeObserver drops all its names. Given a name too, it drops just
  // that one, so b still hears other.
  center.removeObserver(&a);
  center.postNotification("n");
  EXPECT_EQ(seen, "a1bb");
  center.removeObserver(&b, "n");
  center.postNotification("n");
  center.postNotification("other");
  EXPECT_EQ(seen, "a1bb!");
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
  NotificationCenter center;
  int first = 0, second = 0, late = 0;
  // This callback removes second and adds late while n is being delivered.
  center.addObserver(&first, "n", [&](const Notification&) {
    ++first;
    center.removeObserver(&second);
    center.addObserver(&late, "n", [&](const Notification&) { ++late; });
  });
  center.addObserver(&second, "n", [&](const Notification&) { ++second; });
  // The removal takes effect within the current delivery, but late is first called only on the
  // next post.
  center.postNotification("n");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(late, 0);
  center.postNotification("n");
  EXPECT_EQ(late, 1);
}

}  // namespace
