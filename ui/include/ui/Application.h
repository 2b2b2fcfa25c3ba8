#ifndef UI_APPLICATION_H
#define UI_APPLICATION_H

#include <lang/Object.h>
#include <lang/Ptr.h>

namespace ui {

/// What the interface asks of the application as a whole. Main thread only.
class Application {
 public:
  static Application& shared();

  /// The number shown on the application's icon (kept; a desktop has no icon to show it
  /// on). 0 shows none.
  int applicationIconBadgeNumber() const { return m_badgeNumber; }
  void setApplicationIconBadgeNumber(int number) { m_badgeNumber = number; }

 private:
  Application() = default;
  int m_badgeNumber = 0;
};

/// Holds object until the main run loop's next turn and lets go of it there: an object
/// that is asked to go from inside one of its own calls (an animation's end, a delegate
/// call) is released only once that call has returned.
void releaseLater(const lang::Ptr<lang::Object>& object);

}  // namespace ui

#endif
