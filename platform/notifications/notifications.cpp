// The notification centre.

#include <platform/notifications.h>

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter;  // observers may outlive main()
  return *center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Call call) {
  // Ids only count up and are never reused. The same observer and name may be registered twice,
  // and each registration is called.
  m_registrations.push_back(Registration{m_nextId++, observer, name, std::move(call)});
}

// Removes every registration of the observer, whatever its name.
void NotificationCenter::removeObserver(const void* observer) {
  m_registrations.erase(std::remove_if(m_registrations.begin(), m_registrations.end(),
                                       [&](const Registration& r) { return r.observer == observer; }),
                        m_registrations.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  m_registrations.erase(std::remove_if(m_registrations.begin(), m_registrations.end(),
                                       [&](const Registration& r) { return r.observer == observer && r.name == name; }),
                        m_registrations.end());
}

void NotificationCenter::postNotification(const std::string& name, const void* object, const nlohmann::json& userInfo) {
  // Ids are gathered first, so observers added during this post are not called by it.
  std::vector<unsigned long> ids;
  for (const Registration& r : m_registrations)
    if (r.name == name) ids.push_back(r.id);
  if (ids.empty()) return;
  const Notification note{name, object, userInfo};
  for (unsigned long id : ids) {
    // Each id is looked up again because an earlier call may have added or erased registrations,
    // which invalidates iterators.
    auto it = std::find_if(m_registrations.begin(), m_registrations.end(), [&](const Registration& r) { return r.id == id; });
    if (it == m_registrations.end()) continue;  // removed by an earlier observer
    // The copy keeps the function alive if the call removes its own registration.
    Call call = it->call;  // the registration may go while it runs
    call(note);
  }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  // Counts registrations, so one observer registered twice under the name counts as two.
  return size_t(std::count_if(m_registrations.begin(), m_registrations.end(), [&](const Registration& r) { return r.name == name; }));
}

}  // namespace platform
