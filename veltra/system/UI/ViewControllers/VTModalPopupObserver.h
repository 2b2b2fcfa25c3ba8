// What a popup tells whoever waits for it: it has started to leave.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALPOPUPOBSERVER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALPOPUPOBSERVER_H

class VTModalPopupController;

class VTModalPopupObserver {
 public:
  virtual ~VTModalPopupObserver() = default;
  /// The popup starts sliding out (or could not be shown). The observer may let it go
  /// now: the popup keeps itself until its slide-out has ended.
  virtual void modalPopupFinished(VTModalPopupController* popup) = 0;
};

#endif
