// Drawing skin items.

#include <system/UI/Skinning/VTSkinnedItemRenderer.h>

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <ui/Font.h>

#include <cmath>

using json = nlohmann::json;

// Draws the parts of a skin item, a JSON object, onto a ui::Canvas: images, one-line and
// multi-line text, and a number badge on a button. It also builds labels that size themselves to
// their text. The text and badge methods take the frame from VTTheming::dimensionsFromItem and
// quietly skip an item without one. The text methods take the font size from fontSizeOfItem and
// report a missing size through VTCheckFailed. Colours come from the "color" and "bgcolor" keys,
// resolved first as a master-skin name and then as a colour string. The text methods that set the
// fill save and restore the canvas around it, so the colour does not stay set after they return.
const char* const KVTBadgeImagePath = "images/global_components/badge.png";

namespace {

// A colour reference: a master-skin name first, else a colour string.
std::optional<ui::Color> colourOfReference(const std::string& reference) {
  VTTheming* theming = VTTheming::sharedInstance();
  const json& master = theming->getMasterDictionary();
  // A master dictionary entry with this name wins over parsing, so a name that is also a valid
  // colour string resolves through the master skin.
  if (master.is_object() && master.contains(reference)) return theming->getMasterConfigShortcutColorFromId(reference);
  return VTTheming::uiColorFromString(reference);
}

void setFillFromKey(ui::Canvas& canvas, const json& item, const char* key) {
  // A missing key leaves the fill colour as it was, with no failed check. A non-string or
  // unresolvable value reports a failed check and also leaves the fill unchanged.
  const json* value = VTJSONMember(item, key);
  if (!value) return;
  if (!value->is_string()) {
    VTCheckFailed("[VTSkinnedItemRenderer] no color from string in setCurrentContextColourFromString");
    return;
  }
  const std::optional<ui::Color> colour = colourOfReference(value->get<std::string>());
  if (!colour) {
    VTCheckFailed("[VTSkinnedItemRenderer] no color from string in setCurrentContextColourFromString");
    return;
  }
  canvas.setFillColor(*colour);
}

}  // namespace

std::optional<float> VTSkinnedItemRenderer::fontSizeOfItem(const json& item) {
  const json* size = VTJSONMember(item, "size");
  if (!size || !size->is_number()) return std::nullopt;
  const double v = size->get<double>();
  // Zero, negative and NaN sizes give none. The !(v > 0.0) form is needed because NaN fails every
  // comparison.
  if (!(v > 0.0)) return std::nullopt;
  // Sizes above a million are clamped, so 2e7 becomes 1e6 before the narrowing to float.
  return float(v > 1e6 ? 1e6 : v);
}

namespace {

// Where a text item's text goes: its font size and its frame.
struct TextPlace {
  float size;
  ui::Rect frame;
};

// None, after the failed check "no font size in <operation>", for an item without a
// font size; none, quietly, for one without a frame.
std::optional<TextPlace> textPlaceOfItem(const json& item, const char* operation) {
  // The size is checked before the frame, so an item missing both still reports the failed check.
  const std::optional<float> size = VTSkinnedItemRenderer::fontSizeOfItem(item);
  if (!size) {
    VTCheckFailed("[VTSkinnedItemRenderer] no font size in %s", operation);
    return std::nullopt;
  }
  const ui::Rect frame = VTTheming::dimensionsFromItem(item);
  if (frame.isNull()) return std::nullopt;
  return TextPlace{*size, frame};
}

}  // namespace

void VTSkinnedItemRenderer::renderImageItemWithDataInRect(ui::Canvas& canvas, const json& item, ui::Image* image,
                                                          const ui::Rect& rect) {
  renderImageItemWithDataInRectFillRect(canvas, item, image, rect, false);
}

void VTSkinnedItemRenderer::renderImageItemWithDataInRectFillRect(ui::Canvas& canvas, const json& item,
                                                                  ui::Image* image, const ui::Rect& rect, bool fill) {
  if (!item.is_object() || !image) {
    VTCheckFailed("[VTSkinnedItemRenderer] no item or data in renderItem: withImageData:");
    return;
  }
  // Without fill, the item's own frame alone decides where and at what size the image is drawn.
  const ui::Rect target = fill ? rect : VTTheming::dimensionsFromItem(item);
  if (target.isNull()) return;  // an item without a position is not drawn
  canvas.drawImage(image, target);
}

void VTSkinnedItemRenderer::renderOneLineTextItemWithDataInRect(ui::Canvas& canvas, const json& item,
                                                                const std::string& text, const ui::Rect& rect) {
  // save/restore keeps the outline and text colours from staying on the canvas after the call.
  canvas.save();
  if (VTJSONMember(item, "bgcolor")) {
    // The text drawn four times a pixel off diagonally in the outline colour, then once
    // in place, outlines it.
    setCurrentContextColourFromBackgroundColourItem(canvas, item);
    // If bgcolor is present but does not resolve to a colour, the four copies are drawn in
    // whatever fill colour the canvas already had.
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : offsets)
      doRenderOneLineTextItemWithDataInRectWithTransform(canvas, item, text, rect,
                                                         ui::AffineTransform::translation(o[0], o[1]));
  }
  // A missing "color" leaves the bgcolor fill in place, so the text is drawn in its outline
  // colour.
  setCurrentContextColourFromColourItem(canvas, item);
  doRenderOneLineTextItemWithDataInRectWithTransform(canvas, item, text, rect, ui::AffineTransform());
  canvas.restore();
}

void VTSkinnedItemRenderer::doRenderOneLineTextItemWithDataInRectWithTransform(ui::Canvas& canvas, const json& item,
                                                                               const std::string& text,
                                                                               const ui::Rect& rect,
                                                                               const ui::AffineTransform& transform) {
  // Each draw reads the size and frame again, so an outlined item without a size reports the
  // failed check five times.
  const std::optional<TextPlace> place = textPlaceOfItem(item, "renderOneLineText");
  if (!place) return;
  const ui::Rect r = transform.apply(place->frame);
  const ui::Font font = ui::Font::boldSystemFont(place->size);
  const ui::TextAlignment alignment = textAlignmentFromItem(item);
  const json* minsize = VTJSONMember(item, "minsize");
  // The point-based draw with minsize is used only for left-aligned text with a numeric minsize
  // other than KVTNoShrinkMinSize. Centred or right-aligned text always goes through drawText in
  // the frame with its alignment.
  if (minsize && minsize->is_number() && minsize->get<double>() != KVTNoShrinkMinSize &&
      alignment == ui::TextAlignment::Left) {
    canvas.drawTextAtPoint(text, r.origin, r.size.width, font, float(minsize->get<double>()));
  } else {
    canvas.drawText(text, r, font, alignment);
  }
}

void VTSkinnedItemRenderer::renderMultiLineTextItemWithDataInRect(ui::Canvas& canvas, const json& item,
                                                                  const std::string& text, const ui::Rect& rect) {
  const std::string* valign = VTJSONText(item, "valign");
  // Only valign "center" goes through a label; any other value, or none, draws directly with
  // drawText in the frame.
  if (valign && *valign == "center") {
    renderMultiLineTextItemFromLabelWithDataInRect(canvas, item, text, rect);
    return;
  }
  const std::optional<TextPlace> place = textPlaceOfItem(item, "renderMultiLineText");
  if (!place) return;
  canvas.save();
  setCurrentContextColourFromColourItem(canvas, item);
  canvas.drawText(text, place->frame, ui::Font::boldSystemFont(place->size), textAlignmentFromItem(item));
  canvas.restore();
}

void VTSkinnedItemRenderer::renderMultiLineTextItemFromLabelWithDataInRect(ui::Canvas& canvas, const json& item,
                                                                           const std::string& text,
                                                                           const ui::Rect& rect) {
  const std::optional<TextPlace> place = textPlaceOfItem(item, "renderMultiLineText");
  if (!place) return;
  const ui::Rect& itemRect = place->frame;
  // The label is built at the origin with the frame's size, and the canvas is moved to the frame's
  // corner before drawing, so the label's own coordinates stay local.
  lang::Ptr<ui::Label> label = new ui::Label(ui::Rect(0, 0, itemRect.size.width, itemRect.size.height));
  label->setFont(ui::Font::boldSystemFont(place->size));
  const json* minsize = VTJSONMember(item, "minsize");
  // Here any numeric minsize is applied, KVTNoShrinkMinSize included, unlike the one-line path.
  if (minsize && minsize->is_number()) label->setMinimumFontSize(float(minsize->get<double>()));
  label->setNumberOfLines(0);
  label->setTextAlignment(textAlignmentFromItem(item));
  // Without a resolvable "color", the label keeps its own default text colour and no failed check
  // is reported.
  if (const std::optional<ui::Color> colour = getColourFromColourItem(item)) label->setTextColor(*colour);
  label->setText(text);
  canvas.save();
  canvas.translate(itemRect.minX(), itemRect.minY());
  label->drawRect(canvas, label->bounds());
  canvas.restore();
}

lang::Ptr<ui::Label> VTSkinnedItemRenderer::createLabelForStretchyItemWithDataAndFrame(const json& item,
                                                                                       const std::string& text,
                                                                                       const ui::Rect& frame) {
  lang::Ptr<ui::Label> label = new ui::Label(frame);
  const std::optional<float> size = fontSizeOfItem(item);
  // A missing size is reported, but the label is still built at 17 points.
  if (!size) VTCheckFailed("[VTSkinnedItemRenderer] no font size in createLabelForStretchyItem");
  label->setFont(ui::Font::boldSystemFont(size ? *size : 17.f));
  label->setNumberOfLines(0);
  label->setAdjustsFontSizeToFitWidth(false);
  label->setTextAlignment(textAlignmentFromItem(item));
  if (const std::optional<ui::Color> colour = getColourFromColourItem(item)) label->setTextColor(*colour);
  label->setBackgroundColor(ui::Color::clear());
  label->setAutoresizingMask(ui::View::FLEXIBLE_HEIGHT);
  label->setText(text);
  // sizeToFit runs after the font, alignment and text are set, so the frame it computes matches
  // the final text.
  label->sizeToFit();
  return label;
}

void VTSkinnedItemRenderer::renderBadgeForButtonWithStringInRect(ui::Canvas& canvas, const json& item,
                                                                 const std::string& text, const ui::Rect& rect) {
  // Only a non-object item is refused; an empty text still draws the badge image.
  if (!item.is_object()) {
    VTCheckFailed("[VTSkinnedItemRenderer] no item or string in renderBadgeForButton");
    return;
  }
  lang::Ptr<ui::Image> badge = VTTheming::sharedInstance()->getImageFromPath(KVTBadgeImagePath);
  // A missing badge image or an item without a frame draws nothing, without a failed check.
  if (!badge) return;
  const ui::Rect r = VTTheming::dimensionsFromItem(item);
  if (r.isNull()) return;
  const float bw = float(badge->width()), bh = float(badge->height());
  const bool portrait = VTPrivateSession::sharedInstance()->currentDeviceOrientation() == 1;
  // The badge's right edge sits 6 points past the item's right edge: for x 100, width 50 and a
  // badge 30 wide, bx is 100 + 50 − 30 + 6 = 126. When currentDeviceOrientation() is 1, the badge
  // is also raised 6 points above the item's top.
  const float bx = r.minX() + r.size.width - bw + 6.f;
  const float by = portrait ? r.minY() - 6.f : r.minY();
  canvas.drawImage(badge, ui::Rect(bx, by, bw, bh));
  // White bold 14-point text centred in 17 x 15 points; a number too wide for that at
  // 14 points (this font is wider than the phone's) is set smaller rather than cut.
  const ui::Rect textRect(bx + 6.f, by + 3.f, 17.f, 15.f);
  const ui::Font font = ui::Canvas::fittingFont(text, textRect.size.width, ui::Font::boldSystemFont(14.f), 8.f);
  canvas.save();
  canvas.setFillColor(ui::Color::white());
  const ui::TextLayout layout(text, font, 0.f, 1);
  // Centres the laid-out line vertically in the 15 points, rounded to a whole point. A line height
  // of 17 gives floor((15 − 17) * 0.5 + 0.5) = floor(−0.5) = −1, which moves the text one point
  // up.
  const float shift = std::floor((textRect.size.height - layout.lineHeight()) * 0.5f + 0.5f);
  canvas.drawLayout(layout, textRect.offsetBy(0.f, shift), ui::TextAlignment::Center);
  canvas.restore();
}

std::optional<ui::Color> VTSkinnedItemRenderer::getColourFromColourItem(const json& item) {
  // Unlike setFillFromKey, a missing or unresolvable colour is not reported; the caller just keeps
  // its default.
  const std::string* reference = VTJSONText(item, "color");
  if (!reference) return std::nullopt;
  return colourOfReference(*reference);
}

void VTSkinnedItemRenderer::setCurrentContextColourFromColourItem(ui::Canvas& canvas, const json& item) {
  setFillFromKey(canvas, item, "color");
}

void VTSkinnedItemRenderer::setCurrentContextColourFromBackgroundColourItem(ui::Canvas& canvas, const json& item) {
  setFillFromKey(canvas, item, "bgcolor");
}

void VTSkinnedItemRenderer::setCurrentContextColourFromString(ui::Canvas& canvas, const std::string& text) {
  // Parses the text only; master-skin names are not looked up here, unlike on the "color" and
  // "bgcolor" paths.
  const std::optional<ui::Color> colour = VTTheming::uiColorFromString(text);
  if (!colour) {
    VTCheckFailed("[VTSkinnedItemRenderer] no color from string in setCurrentContextColourFromString");
    return;
  }
  canvas.setFillColor(*colour);
}

ui::TextAlignment VTSkinnedItemRenderer::textAlignmentFromItem(const json& item) {
  // Any halign other than "center" or "right", a missing one included, gives left alignment.
  // Matching is exact, so "Center" also gives left.
  const std::string* halign = VTJSONText(item, "halign");
  if (halign && *halign == "center") return ui::TextAlignment::Center;
  if (halign && *halign == "right") return ui::TextAlignment::Right;
  return ui::TextAlignment::Left;
}
