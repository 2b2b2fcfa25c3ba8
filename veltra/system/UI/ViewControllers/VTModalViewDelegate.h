// What a modal dialog tells its owner: the button that closed it.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALVIEWDELEGATE_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALVIEWDELEGATE_H

#include <string>

class VTModalViewController;

/// The button id a dialog reports when it could not be shown (no element type, or no skin
/// for it): the dialog ends as if dismissed, and the owner takes it as any button but
/// "button1".
extern const char* const KVTModalButtonCancelled;  // "cancel"

class VTModalViewDelegate {
 public:
  virtual ~VTModalViewDelegate() = default;
  /// The dialog has left the screen after its button buttonId ("button1", ...) was
  /// pressed. The owner removes the controller's view and lets the controller go.
  virtual void modalViewControllerButtonPressedWithId(VTModalViewController* controller, const std::string& buttonId) = 0;
};

#endif
