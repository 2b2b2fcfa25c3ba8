/*
 * Builds the loading cover: an opaque view that resizes with its superview, takes the master
 * skin's table background colour when one is found, and spins an indicator centred at (160, 160).
 */
#include <system/UI/Skinning/VTTabLoadingView.h>

#include <system/UI/Theming/VTTheming.h>

VTTabLoadingView::VTTabLoadingView(const ui::Rect& frame) : ui::View(frame) {
  setAutoresizingMask(FLEXIBLE_WIDTH | FLEXIBLE_HEIGHT);
  setOpaque(true);
  if (const std::optional<ui::Color> colour = VTTheming::sharedInstance()->getMasterConfigTableBackgroundColour())
    setBackgroundColor(*colour);
  setAlpha(1.f);
  lang::Ptr<ui::ActivityIndicatorView> spinner = new ui::ActivityIndicatorView;
  spinner->sizeToFit();
  spinner->setCenter(ui::Point(160.f, 160.f));
  spinner->startAnimating();
  addSubview(spinner);
  m_spinner = spinner;
}
