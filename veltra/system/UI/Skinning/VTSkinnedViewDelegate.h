// What a skinned view tells about its buttons and tabs (the navigation controller and the
// dialog controller listen).
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDVIEWDELEGATE_H
#define VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDVIEWDELEGATE_H

#include <string>

class VTSkinnedView;

class VTSkinnedViewDelegate {
 public:
  virtual ~VTSkinnedViewDelegate() = default;
  /// A button or tab was pressed: its id, its type ("button" or "tab") and its "href"
  /// ("" without one).
  virtual void skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView* view, const std::string& buttonId,
                                                              const std::string& itemType,
                                                              const std::string& themeUrl) = 0;
};

#endif
