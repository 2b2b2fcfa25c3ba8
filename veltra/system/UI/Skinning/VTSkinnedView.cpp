// Skinned views: form values, drawing the skin's items, touches, the text field and the
// stretchy label.

#include <system/UI/Skinning/VTSkinnedView.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTImageData.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/UI/Skinning/VTSkinnedItemRenderer.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTImage.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/reachability.h>
#include <ui/Application.h>
#include <ui/Canvas.h>

#include <cstdio>

using json = nlohmann::json;

// Posted by touchesBegan with the view as object and {"url": link}, plus "nostackpush": 1 for a
// tab, when a button or tab with no delegate has a string value in the element.
const char* const KVTNotificationTableLink = "tablelink";
// Posted when editing begins, and the next one when it ends, with the view's table row and section
// as info; a view with no index path sends a default IndexPath.
const char* const KVTNotificationKeyboardWillAppear = "VT_KeyboardWillAppear";
const char* const KVTNotificationKeyboardWillDisappear = "VT_KeyboardWillDisappear";

namespace {

const char* const ID_BACKGROUND = "background";
const char* const ID_TEXTINPUT = "textinput";
const char* const ID_SWITCH = "switch";
// touchesBegan grows the switch's rectangle by this on every side through a negative inset, so a
// 40x20 switch takes touches over 64x44.
const float SWITCH_SLOP = 12.f;  // points around a switch that still toggle it

// All three switch types share the 0 form default and keep their on state in
// m_currentDepressedButton.
bool isSwitchType(const std::string& type) {
  return type == KVTUIDescElementTypeSwitch || type == KVTUIDescElementTypeSwitchWithImage ||
         type == KVTUIDescElementTypeSwitchPictureTwoline;
}

// Both types get a text field from the skin's "textinput" item and an empty-string form default.
bool isTextType(const std::string& type) {
  return type == KVTUIDescElementTypeTextInput || type == KVTUIDescElementTypePasswordInput;
}

// The text an item shows for a value: a string, or a number in decimal.
bool textOf(const json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  // Floats go through %g, so 2.5 gives "2.5" and 1e20 gives "1e+20"; integers go through VTJSONInt
  // and %d.
  if (value.is_number()) {
    char buffer[64];
    if (value.is_number_float())
      std::snprintf(buffer, sizeof buffer, "%g", value.get<double>());
    else
      std::snprintf(buffer, sizeof buffer, "%d", VTJSONInt(value));
    out = buffer;
    return true;
  }
  // Null, bool, array and object values give false and leave out untouched; drawRect then skips
  // the item, and updateFrameForContent keeps empty text.
  return false;
}

// The integer a badge adds: a number's, or a string's leading decimal digits.
int integerOf(const json& value) {
  // Values that are neither numbers nor strings add 0 to the badge total.
  if (value.is_number()) return VTJSONInt(value);
  if (!value.is_string()) return 0;
  const std::string& s = value.get_ref<const std::string&>();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Capping the running value at 2^31 keeps long digit strings from overflowing long long and
    // still lets "-2147483648" come out exact.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  // Positive values saturate: "99999999999" gives 2147483647.
  return v > 2147483647LL ? 2147483647 : int(v);
}

}  // namespace

// The order matters: the model is seeded first so the UI sync can read it, and an element's
// "depressedbutton" is applied last so it overrides the switch state derived from the model.
VTSkinnedView::VTSkinnedView(const json& element, const json& skin, const ui::Rect& frame,
                             const lang::Ptr<VTFormModel>& formModel, bool shouldCache)
    : ui::View(frame), m_uiElement(element), m_skinDescription(skin), m_formModel(formModel), m_shouldCache(shouldCache) {
  setBackgroundColor(ui::Color::clear());
  setOpaque(false);
  syncFormModelAndDefaults();
  syncFormModelToUI();
  syncDepressedButtonFromUIElement();
}

// Removes the URL observers that remoteImage added and unhooks itself from the text field.
VTSkinnedView::~VTSkinnedView() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (m_textField) m_textField->setDelegate(nullptr);
}

// The depressed item is not reset here: for an element that is not a switch and names no
// "depressedbutton" it keeps its old value, which is why the cell clears it first. An existing
// text field or stretchy label is reused and only given new text.
void VTSkinnedView::updateWithUIElementFormModelShouldCache(const json& element, const lang::Ptr<VTFormModel>& formModel,
                                                            bool shouldCache) {
  m_uiElement = element;
  m_formModel = formModel;
  m_shouldCache = shouldCache;
  syncFormModelAndDefaults();
  syncFormModelToUI();
  syncDepressedButtonFromUIElement();
  setNeedsDisplay();
}

// Returns a copy of element[id], or null JSON when the element is not an object or lacks the key;
// callers test the type rather than presence.
json VTSkinnedView::elementValue(const std::string& id) const {
  if (!m_uiElement.is_object()) return json();
  auto it = m_uiElement.find(id);
  return it == m_uiElement.end() ? json() : *it;
}

// ---- Form values ---------------------------------------------------------------------------

void VTSkinnedView::syncFormModelAndDefaults() {
  const std::string formId = VTJSONStringOf(m_uiElement, "formid");
  if (!m_uiElement.is_object() || !m_uiElement.contains("formid") || !m_formModel) return;
  // A model value that already exists wins over every default, so each formid is seeded at most
  // once: "formdefault" as given, else 0 for switches and "" for text inputs, and nothing for
  // other types.
  if (formId.empty() || m_formModel->values.contains(formId)) return;
  if (m_uiElement.contains("formdefault")) {
    m_formModel->values[formId] = m_uiElement["formdefault"];
    return;
  }
  if (!m_uiElement.contains(KVTUIDescElementType)) {
    VTCheckFailed("[VTSkinnedView] no element type for form element in UI description");
    return;
  }
  const std::string type = VTJSONStringOf(m_uiElement, KVTUIDescElementType);
  if (isSwitchType(type))
    m_formModel->values[formId] = 0;
  else if (isTextType(type))
    m_formModel->values[formId] = "";
}

// Null when the element has no formid, there is no model, or the model has no entry yet.
const json* VTSkinnedView::modelData() const {
  const std::string formId = VTJSONStringOf(m_uiElement, "formid");
  if (formId.empty() || !m_formModel) return nullptr;
  auto it = m_formModel->values.find(formId);
  return it == m_formModel->values.end() ? nullptr : &*it;
}

// Unlike seeding, a missing "formid" key is reported here; an empty formid or a missing model just
// drops the value.
void VTSkinnedView::setModelData(const json& value) {
  if (!m_uiElement.is_object() || !m_uiElement.contains("formid")) {
    VTCheckFailed("[VTSkinnedView] no formid for form element when trying to save the form data");
    return;
  }
  const std::string formId = VTJSONStringOf(m_uiElement, "formid");
  if (formId.empty() || !m_formModel) return;
  m_formModel->values[formId] = value;
}

void VTSkinnedView::syncFormModelToUI() {
  const std::string type = VTJSONStringOf(m_uiElement, KVTUIDescElementType);
  if (isSwitchType(type)) {
    const json* value = modelData();
    if (value && !value->is_number()) {
      VTCheckFailed("[VTSkinnedView] switch default value should be a number 1 or 0");
      m_currentDepressedButton.clear();
      return;
    }
    // Only the value 1 turns the switch on, and "switch" then matches only a skin item whose id is
    // "switch": 1 gives "switch", while 0, 2 or no value give "".
    m_currentDepressedButton = value && VTJSONInt(*value) == 1 ? ID_SWITCH : "";
    return;
  }
  // Only text types go on from here; an existing field just takes the model's string, and the
  // first sync builds the field from the skin's "textinput" item.
  if (!isTextType(type)) return;
  const json* value = modelData();
  if (value && !value->is_string()) {
    VTCheckFailed("[VTSkinnedView] text input default value should be a string");
    value = nullptr;
  }
  if (m_textField) {
    // A missing or non-string value leaves the field's current text as it is.
    if (value) m_textField->setText(value->get<std::string>());
    return;
  }
  const json* item = VTTheming::itemForIdInSkinDescription(ID_TEXTINPUT, m_skinDescription);
  if (!item) {
    VTCheckFailed("[VTSkinnedView] no textinput item in the skin definition for form_textinput");
    return;
  }
  const bool password = type == KVTUIDescElementTypePasswordInput;
  // A password field starts empty even when the model already held text, and the model is emptied
  // to match.
  if (password) {
    setModelData(json(""));  // a password field always starts empty
    value = modelData();
  }
  setupTextFieldWithItemDefaultTextPassword(*item, value && value->is_string() ? value->get<std::string>() : "",
                                            password);
}

// Only a string value changes the depressed item; otherwise the switch state or the earlier value
// stays.
void VTSkinnedView::syncDepressedButtonFromUIElement() {
  const json value = elementValue("depressedbutton");
  if (value.is_string()) m_currentDepressedButton = value.get<std::string>();
}

// The field takes the item's rectangle in view coordinates, falls back to a 17-point font when the
// item has no positive "size", and gets a colour only when the item names one. An email keyboard
// is used when "flags" contains "emailkeyboard" anywhere, and this view is the delegate so edits
// reach the form model.
void VTSkinnedView::setupTextFieldWithItemDefaultTextPassword(const json& item, const std::string& defaultText,
                                                              bool password) {
  lang::Ptr<ui::TextField> field = new ui::TextField(VTTheming::dimensionsFromItem(item));
  field->setAutocapitalizes(false);
  field->setAutocorrects(false);
  field->setReturnKeyType(ui::TextField::RETURN_DONE);
  if (VTJSONStringOf(m_uiElement, "flags").find("emailkeyboard") != std::string::npos)
    field->setKeyboardType(ui::TextField::KEYBOARD_EMAIL_ADDRESS);
  field->setText(defaultText);
  const std::optional<float> size = VTSkinnedItemRenderer::fontSizeOfItem(item);
  if (!size) VTCheckFailed("[VTSkinnedView] no font size when setting up a text field");
  field->setFont(ui::Font::systemFont(size ? *size : 17.f));
  if (const std::optional<ui::Color> colour = VTSkinnedItemRenderer::getColourFromColourItem(item))
    field->setTextColor(*colour);
  field->setSecureTextEntry(password);
  field->setDelegate(this);
  addSubview(field);
  m_textField = field;
}

// ---- Highlight and stretchy text ---------------------------------------------------------------

void VTSkinnedView::setHighlighted(bool highlighted) {
  // The state is recorded even when highlighting is off. The overlay is a white view at 0.4 alpha
  // over the bounds, made once and then added and removed with each highlight change.
  m_highlighted = highlighted;
  if (!m_shouldHighlightOnTouch) return;
  if (highlighted) {
    if (!m_highlightView) {
      m_highlightView = new ui::View(bounds());
      m_highlightView->setBackgroundColor(ui::Color::white());
      m_highlightView->setAlpha(0.4f);
      m_highlightView->setOpaque(false);
      m_highlightView->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
    }
    // Reset to the current bounds because the view may have been resized while the overlay was
    // detached.
    m_highlightView->setFrame(bounds());
    addSubview(m_highlightView);
  } else if (m_highlightView) {
    m_highlightView->removeFromSuperview();
  }
}

// For each stretchy-text item, a label sized to its text is placed at the item's rectangle. The
// view's frame becomes the background's rectangle with its height changed by the label's growth:
// background height 60, item height 20 and label height 52 give 60 - 20 + 52 = 92.
void VTSkinnedView::updateFrameForContent() {
  if (!m_skinDescription.is_object() || !m_skinDescription.contains("items") || !m_skinDescription["items"].is_array())
    return;
  for (const json& item : m_skinDescription["items"]) {
    if (VTJSONStringOf(item, "type") != KVTUIDescElementTypeStretchyText) continue;
    const ui::Rect itemRect = VTTheming::dimensionsFromItem(item);
    // Without a "background" item, the view's own bounds stand in for the background's rectangle.
    const json* background = VTTheming::itemForIdInSkinDescription(ID_BACKGROUND, m_skinDescription);
    const ui::Rect backgroundRect = background ? VTTheming::dimensionsFromItem(*background) : bounds();
    if (itemRect.isNull() || backgroundRect.isNull()) continue;  // nothing to place it by
    std::string text;
    textOf(elementValue(VTJSONStringOf(item, "id")), text);
    if (!m_stretchyLabel) {
      lang::Ptr<ui::Label> label =
          VTSkinnedItemRenderer::createLabelForStretchyItemWithDataAndFrame(item, text, itemRect);
      addSubview(label);
      m_stretchyLabel = label;
    } else {
      // A reused view takes its new element's text and the size that text needs.
      m_stretchyLabel->setFrame(itemRect);
      m_stretchyLabel->setText(text);
      m_stretchyLabel->sizeToFit();
    }
    const float height = backgroundRect.size.height - itemRect.size.height + m_stretchyLabel->frame().size.height;
    setFrame(ui::Rect(backgroundRect.minX(), backgroundRect.minY(), backgroundRect.size.width, height));
  }
}

// ---- Drawing ---------------------------------------------------------------------------------

lang::Ptr<ui::Image> VTSkinnedView::remoteImage(const std::string& address, size_t index, bool& queued) {
  // Answers the image for a remote address, or null while it is unavailable. The first call for a
  // URL observes notifications named by that URL, but only those sent by the fetch manager, and
  // each one triggers a redraw. An unknown URL is queued as a VTImageData at priority 400, with
  // the item's index as sub-priority, and sets queued.
  queued = false;
  const platform::URL url(address);
  // An address that makes no URL gives null with queued left false.
  if (url.empty()) return nullptr;
  VTFetchManager* manager = VTFetchManager::sharedInstance();
  if (!m_observed.count(url.absoluteString())) {
    m_observed.insert(url.absoluteString());
    const void* sender = manager;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, url.absoluteString(), [this, sender](const platform::Notification& n) {
          if (n.object == sender) fetchUpdateNotification(n);
        });
  }
  VTAbstractServerData* record = manager->serverDataForURL(url);
  if (!record) {
    lang::Ptr<VTImageData> image = new VTImageData(url);
    image->set_placeInPermanentCache(m_shouldCache);
    manager->queueServerDataForFetchWithPriorityAndSubPriority(image, 400, int(index));
    queued = true;
    return nullptr;
  }
  VTImageData* imageRecord = dynamic_cast<VTImageData*>(record);
  // Null while the record's fetch is running, or when the record is not image data.
  if (!imageRecord || imageRecord->_networkOpInProgress()) return nullptr;
  std::shared_ptr<const VTImage> picture = imageRecord->_image();
  if (!picture && imageRecord->updatedDataAvailable()) picture = imageRecord->imageDataAsUIImage();
  if (!picture) return nullptr;
  auto& slot = m_remoteImages[address];
  // The converted ui::Image is cached per address and rebuilt only when the record hands out a
  // different picture object.
  if (slot.first != picture)
    slot = {picture, lang::Ptr<ui::Image>(new ui::Image(picture->width(), picture->height(), picture->rgba().data()))};
  return slot.second;
}

// The source depends on the element's value: a string holding the theme prefix loads from the
// theme, any other non-empty string loads remotely, and anything else uses the item's "themesrc".
// The background fills the bounds, while other items are placed by their own rectangles.
void VTSkinnedView::drawImageItem(ui::Canvas& canvas, const json& item, const std::string& id, size_t index) {
  VTTheming* theming = VTTheming::sharedInstance();
  const json data = elementValue(id);
  lang::Ptr<ui::Image> image;
  if (data.is_string() && !data.get_ref<const std::string&>().empty()) {
    const std::string& address = data.get_ref<const std::string&>();
    if (address.find(KVTThemeImagePrefix) != std::string::npos) {
      image = theming->getImageFromPath(address);
      if (!image) VTCheckFailed("[VTSkinnedView] couldn't get image from theme data for %s", address.c_str());
    } else {
      bool queued = false;
      image = remoteImage(address, index, queued);
      // Only the drawing that queues the fetch shows the placeholder; the fetch's end
      // draws the view again.
      const std::string placeholder = VTJSONStringOf(item, "themesrc");
      // A placeholder is used only when "themesrc" is longer than one character.
      if (!image && queued && placeholder.size() > 1) image = theming->getImageFromPath(placeholder);
    }
  } else {
    image = theming->getImageFromPath(VTJSONStringOf(item, "themesrc"));
  }
  if (!image) return;
  if (id == ID_BACKGROUND)
    VTSkinnedItemRenderer::renderImageItemWithDataInRectFillRect(canvas, item, image, bounds(), true);
  else
    VTSkinnedItemRenderer::renderImageItemWithDataInRect(canvas, item, image, bounds());
}

// Items draw in skin order, so later items cover earlier ones. The frame is refitted first, and
// with badges on, each pass sets the app icon badge to the sum of the tab badges drawn.
void VTSkinnedView::drawRect(ui::Canvas& canvas, const ui::Rect& rect) {
  updateFrameForContent();
  if (!m_skinDescription.is_object() || !m_skinDescription.contains("items") || !m_skinDescription["items"].is_array())
    return;
  VTTheming* theming = VTTheming::sharedInstance();
  int badgeTotal = 0;
  const json& items = m_skinDescription["items"];
  for (size_t index = 0; index < items.size(); ++index) {
    const json& item = items[index];
    if (!item.is_object()) continue;
    if (!item.contains("id") || !item["id"].is_string()) {
      VTCheckFailed("[VTSkinnedTableViewCellView] no item ID in skin item");
      continue;
    }
    const std::string id = item["id"].get<std::string>();
    // A disabled item is neither drawn nor counted toward the badge total.
    if (!m_disabledItem.empty() && id == m_disabledItem) continue;
    const std::string type = VTJSONStringOf(item, "type");
    const bool placed = !VTTheming::dimensionsFromItem(item).isNull();
    if (type == KVTUIDescElementTypeImage) {
      // An image with no position is still drawn when it is the background, which fills the
      // bounds.
      if (placed || id == ID_BACKGROUND) drawImageItem(canvas, item, id, index);
    } else if (!placed) {
      continue;  // an item without a position is neither drawn nor touched
    } else if (type == KVTUIDescElementTypeOnlineStatus) {
      const std::string online = VTJSONStringOf(item, "onlineimage"), offline = VTJSONStringOf(item, "offlineimage");
      if (online.empty() || offline.empty()) {
        VTCheckFailed("[VTSkinnedView] need both onlineimage and offlineimage for global nav");
        continue;
      }
      // Reachability is read at each draw, so the online or offline image follows the network
      // state at that moment.
      const bool reachable =
          platform::Reachability::shared().currentReachabilityStatus() != platform::NetworkStatus::NotReachable;
      lang::Ptr<ui::Image> image = theming->getImageFromPath(reachable ? online : offline);
      if (image) VTSkinnedItemRenderer::renderImageItemWithDataInRect(canvas, item, image, bounds());
    } else if (type == KVTUIDescElementTypeOneLineText || type == KVTUIDescElementTypeMultiLineText) {
      std::string text;
      if (!textOf(elementValue(id), text)) continue;
      if (type == KVTUIDescElementTypeOneLineText)
        VTSkinnedItemRenderer::renderOneLineTextItemWithDataInRect(canvas, item, text, bounds());
      else
        VTSkinnedItemRenderer::renderMultiLineTextItemWithDataInRect(canvas, item, text, bounds());
    } else if (type == KVTUIDescElementTypeButton || type == KVTUIDescElementTypeTab) {
      lang::Ptr<ui::Image> image;
      // A depressed button or tab falls back to its plain "image" when "depressedimage" is missing
      // or fails to load.
      if (id == m_currentDepressedButton) image = theming->getImageFromPath(VTJSONStringOf(item, "depressedimage"));
      if (!image) image = theming->getImageFromPath(VTJSONStringOf(item, "image"));
      if (image) VTSkinnedItemRenderer::renderImageItemWithDataInRect(canvas, item, image, bounds());
      if (m_badgesEnabled && type == KVTUIDescElementTypeTab) {
        const json data = elementValue(id);
        std::string badge;
        // A string badge shows as given and a number as integer text; tabs showing "3" and 4 add
        // up to 7. Other values draw no badge and add nothing.
        if (data.is_string() || data.is_number()) {
          if (data.is_string())
            badge = data.get<std::string>();
          else
            badge = std::to_string(VTJSONInt(data));
          VTSkinnedItemRenderer::renderBadgeForButtonWithStringInRect(canvas, item, badge, bounds());
          const long long sum = (long long)badgeTotal + integerOf(data);
          // The running total is clamped to plus or minus 2147483647.
          badgeTotal = sum > 2147483647LL ? 2147483647 : sum < -2147483647LL ? -2147483647 : int(sum);
        }
      }
    } else if (type == ID_SWITCH) {
      if (id != m_currentDepressedButton) continue;  // off is part of the background
      lang::Ptr<ui::Image> image = theming->getImageFromPath(VTJSONStringOf(item, "depressedimage"));
      if (image) VTSkinnedItemRenderer::renderImageItemWithDataInRect(canvas, item, image, bounds());
    }
  }
  // The badge is set even when no tab showed one, which makes it 0.
  if (m_badgesEnabled) ui::Application::shared().setApplicationIconBadgeNumber(badgeTotal);
}

// Every fetch notification redraws the view, and drawRect asks remoteImage again.
void VTSkinnedView::fetchUpdateNotification(const platform::Notification&) { setNeedsDisplay(); }

// ---- Touches -------------------------------------------------------------------------------------

void VTSkinnedView::touchesBegan(const ui::TouchList& touches) {
  lang::Ptr<ui::View> self(this);  // a delegate may let go of the view
  // Touches are hit-tested in skin order, and the first item that handles a touch ends the method.
  // A touch that no item handles goes to the base class.
  if (const json* skinItems = VTJSONMember(m_skinDescription, "items"); skinItems && skinItems->is_array()) {
    const json items = *skinItems;  // a delegate may replace the skin
    for (ui::Touch* touch : touches) {
      const ui::Point p = touch->locationInView(this);
      for (const json& item : items) {
        if (!item.is_object()) continue;
        const std::string type = VTJSONStringOf(item, "type");
        const ui::Rect r = VTTheming::dimensionsFromItem(item);
        if (r.isNull()) continue;
        const std::string id = VTJSONStringOf(item, "id");
        if (type == KVTUIDescElementTypeButton || type == KVTUIDescElementTypeTab) {
          if (!r.contains(p)) continue;
          if (m_delegate) {
            // Only a tab becomes the depressed item when pressed; a button is passed on without
            // changing it.
            if (type == KVTUIDescElementTypeTab) m_currentDepressedButton = id;
            m_delegate->skinnedViewButtonPressedWithIdItemTypeThemeUrl(this, id, type, VTJSONStringOf(item, "href"));
            setNeedsDisplay();
            return;
          }
          // With no delegate, a string value in the element is the link to post; otherwise the
          // loop goes on to later items.
          const json link = id.empty() ? json() : elementValue(id);
          if (link.is_string()) {
            json info = {{"url", link}};
            if (type == KVTUIDescElementTypeTab) info["nostackpush"] = 1;
            platform::NotificationCenter::defaultCenter().postNotification(KVTNotificationTableLink, this, info);
            return;
          }
          if (id.empty()) VTCheckFailed("[VTSkinnedView] no ID specified for skinned button or tab");
        } else if (type == ID_SWITCH) {
          if (!r.insetBy(-SWITCH_SLOP, -SWITCH_SLOP).contains(p)) continue;
          // Any depressed value counts as on: turning off clears it and stores 0, and turning on
          // stores the switch's id and 1.
          if (!m_currentDepressedButton.empty()) {
            m_currentDepressedButton.clear();
            setModelData(json(0));
          } else {
            m_currentDepressedButton = id;
            setModelData(json(1));
          }
          setNeedsDisplay();
          return;
        }
      }
    }
  }
  ui::View::touchesBegan(touches);
}

// ---- Text field ---------------------------------------------------------------------------------------

void VTSkinnedView::postKeyboard(const char* name) {
  // With no index path, a default IndexPath is reported.
  const ui::IndexPath path = m_tableIndexPath.value_or(ui::IndexPath());
  platform::NotificationCenter::defaultCenter().postNotification(name, this,
                                                                 json{{"row", path.row}, {"section", path.section}});
}

void VTSkinnedView::textFieldDidBeginEditing(ui::TextField*) {
  // The view holds a reference to itself for as long as its field is editing.
  m_editingHold = this;
  postKeyboard(KVTNotificationKeyboardWillAppear);
}

// The notification goes out first, then the final text is saved, and only then is the hold
// released.
void VTSkinnedView::textFieldDidEndEditing(ui::TextField* field) {
  lang::Ptr<ui::View> self(this);
  postKeyboard(KVTNotificationKeyboardWillDisappear);
  setModelData(json(field->text()));
  // Let go after this call: the hold may be the view's last holder.
  ui::releaseLater(lang::Ptr<lang::Object>(m_editingHold.ptr()));
  m_editingHold = nullptr;
}

bool VTSkinnedView::textFieldShouldChangeCharactersInRange(ui::TextField* field, size_t location, size_t length,
                                                           const std::string& replacement) {
  std::string text = field->text();
  // Out-of-range edits are clamped: for "abc", location 5 and length 2 become location 3 and
  // length 0, so the replacement is appended. The model gets the text the edit would produce, and
  // the edit is always allowed.
  if (location > text.size()) location = text.size();
  if (length > text.size() - location) length = text.size() - location;
  text.replace(location, length, replacement);
  setModelData(json(text));
  return true;
}

// Return only dismisses the keyboard, since each change has already been written to the model.
bool VTSkinnedView::textFieldShouldReturn(ui::TextField* field) {
  field->resignFirstResponder();
  return true;
}
