/*
 * Covers the screen with a half-transparent black view that takes touches, and presents an
 * editable image picker modally from itself; the view leaves its superview when the controller is
 * destroyed.
 */
#include <system/UI/ViewControllers/VTImagePickerUnderlay.h>

VTImagePickerUnderlay::~VTImagePickerUnderlay() {
  if (isViewLoaded()) view()->removeFromSuperview();
}

void VTImagePickerUnderlay::loadView() {
  lang::Ptr<ui::View> v = new ui::View(ui::Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
  v->setBackgroundColor(ui::Color::black());
  v->setAlpha(0.5f);
  v->setOpaque(false);
  v->setUserInteractionEnabled(true);
  setView(v);
}

void VTImagePickerUnderlay::initiateImagePickerWithTypeAndDelegate(unsigned type,
                                                                   ui::ImagePickerControllerDelegate* delegate) {
  lang::Ptr<ui::ImagePickerController> picker = new ui::ImagePickerController();
  // Values 0 to 2 are cast straight to a SourceType; anything higher, such as 5, falls back to
  // SOURCE_PHOTO_LIBRARY.
  picker->setSourceType(type <= 2 ? ui::ImagePickerController::SourceType(type)
                                  : ui::ImagePickerController::SOURCE_PHOTO_LIBRARY);
  picker->setDelegate(delegate);
  picker->setAllowsEditing(true);
  presentModalViewController(picker, true);
}
