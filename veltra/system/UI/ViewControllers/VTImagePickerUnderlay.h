// The dimmed layer from which the image picker is presented: a black view at half alpha
// over the whole screen that takes every touch, so nothing behind it reacts while the
// player chooses a photo. Main thread only.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTIMAGEPICKERUNDERLAY_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTIMAGEPICKERUNDERLAY_H

#include <ui/ImagePickerController.h>
#include <ui/ViewController.h>

class VTImagePickerUnderlay : public ui::ViewController {
 public:
  VTImagePickerUnderlay() = default;
  /// Its view leaves its superview.
  ~VTImagePickerUnderlay() override;

  /// The black view, alpha 0.5, 320 x 480 points.
  void loadView() override;
  /// Presents, animated, a picker of the source (ui::ImagePickerController::SourceType)
  /// with delegate (borrowed) and editing allowed.
  void initiateImagePickerWithTypeAndDelegate(unsigned type, ui::ImagePickerControllerDelegate* delegate);
};

#endif
