// Drawing one skin item into a view's canvas: images scaled into rectangles, one-line text
// (shrinking, outlined), wrapped text, the stretchy label, tab badges, and the colours and
// alignment an item names. Class methods only. Main thread only.
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDITEMRENDERER_H
#define VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDITEMRENDERER_H

#include <lang/Ptr.h>
#include <ui/Canvas.h>
#include <ui/Color.h>
#include <ui/Geometry.h>
#include <ui/Image.h>
#include <ui/Label.h>
#include <ui/TextLayout.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

/// The badge picture of tabs, a theme path.
extern const char* const KVTBadgeImagePath;  // "images/global_components/badge.png"
/// "minsize" that means no shrinking.
const float KVTNoShrinkMinSize = 1000.f;

class VTSkinnedItemRenderer {
 public:
  /// The image scaled into the item's rectangle (rect is the view's bounds).
  static void renderImageItemWithDataInRect(ui::Canvas& canvas, const nlohmann::json& item, ui::Image* image,
                                            const ui::Rect& rect);
  /// The same, or scaled into rect when fill is set.
  static void renderImageItemWithDataInRectFillRect(ui::Canvas& canvas, const nlohmann::json& item, ui::Image* image,
                                                    const ui::Rect& rect, bool fill);
  /// One line of text in the item's rectangle, outlined in "bgcolor" when the item has one.
  static void renderOneLineTextItemWithDataInRect(ui::Canvas& canvas, const nlohmann::json& item,
                                                  const std::string& text, const ui::Rect& rect);
  /// One pass of it, the rectangle moved by transform.
  static void doRenderOneLineTextItemWithDataInRectWithTransform(ui::Canvas& canvas, const nlohmann::json& item,
                                                                 const std::string& text, const ui::Rect& rect,
                                                                 const ui::AffineTransform& transform);
  /// Wrapped text in the item's rectangle: from the top, or centred with "valign" "center".
  static void renderMultiLineTextItemWithDataInRect(ui::Canvas& canvas, const nlohmann::json& item,
                                                    const std::string& text, const ui::Rect& rect);
  static void renderMultiLineTextItemFromLabelWithDataInRect(ui::Canvas& canvas, const nlohmann::json& item,
                                                             const std::string& text, const ui::Rect& rect);
  /// A label for stretchy text in frame, sized to fit its text.
  static lang::Ptr<ui::Label> createLabelForStretchyItemWithDataAndFrame(const nlohmann::json& item,
                                                                         const std::string& text,
                                                                         const ui::Rect& frame);
  /// A tab's badge with text at the item's top-right corner.
  static void renderBadgeForButtonWithStringInRect(ui::Canvas& canvas, const nlohmann::json& item,
                                                   const std::string& text, const ui::Rect& rect);

  /// The colour of the item's "color": a master-skin name first, else a colour string;
  /// none without "color".
  static std::optional<ui::Color> getColourFromColourItem(const nlohmann::json& item);
  static void setCurrentContextColourFromColourItem(ui::Canvas& canvas, const nlohmann::json& item);
  static void setCurrentContextColourFromBackgroundColourItem(ui::Canvas& canvas, const nlohmann::json& item);
  static void setCurrentContextColourFromString(ui::Canvas& canvas, const std::string& text);
  /// "center" centres, "right" right-aligns, anything else left-aligns.
  static ui::TextAlignment textAlignmentFromItem(const nlohmann::json& item);

  /// The item's "size" when it is a number above 0.
  static std::optional<float> fontSizeOfItem(const nlohmann::json& item);
};

#endif
