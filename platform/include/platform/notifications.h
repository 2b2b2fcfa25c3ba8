#ifndef PLATFORM_NOTIFICATIONS_H
#define PLATFORM_NOTIFICATIONS_H

// The notification centre: named announcements delivered at once, on the posting
// thread, to every observer of that name. Main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Notification {
  std::string name;
  const void* object = nullptr;  ///< who posted it (borrowed; compare, never dereference blindly)
  nlohmann::json userInfo;       ///< null when the poster gave none
};

class NotificationCenter {
 public:
  using Call = std::function<void(const Notification&)>;

  /// The process's centre.
  static NotificationCenter& defaultCenter();

  /// Calls call for every later notification of that name. observer is only the key by
  /// which the registration is removed (usually the observing object's address); an
  /// observer must remove itself before it goes.
  void addObserver(const void* observer, const std::string& name, Call call);
  /// Removes every registration of the observer.
  void removeObserver(const void* observer);
  /// Removes the observer's registrations for that name.
  void removeObserver(const void* observer, const std::string& name);

  /// Calls the observers of the name, in the order they registered. An observer added
  /// during the delivery is not called for it; one removed during it is not called
  /// after its removal.
  void postNotification(const std::string& name, const void* object = nullptr,
                        const nlohmann::json& userInfo = nlohmann::json());

  /// Registrations of that name. For tests.
  size_t observerCount(const std::string& name) const;

 private:
  struct Registration {
    unsigned long id;
    const void* observer;
    std::string name;
    Call call;
  };
  std::vector<Registration> m_registrations;
  unsigned long m_nextId = 1;
};

}  // namespace platform

#endif
