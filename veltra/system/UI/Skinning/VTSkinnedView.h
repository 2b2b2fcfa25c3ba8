// A view that draws one element of a page description with one skin description: the
// skin places the items (images, texts, buttons, tabs, switches, the online status, a text
// field), the element fills them with its values under the items' ids. It keeps form
// values in the page's form model, turns touches on buttons and tabs into delegate calls
// or "tablelink" notifications, toggles switches, shows tab badges and fetches remote
// images through the fetch queue. Main thread only.
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDVIEW_H
#define VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDVIEW_H

#include <system/UI/Skinning/VTFormModel.h>
#include <system/UI/Skinning/VTSkinnedViewDelegate.h>

#include <lang/Ptr.h>
#include <platform/notifications.h>
#include <ui/IndexPath.h>
#include <ui/Label.h>
#include <ui/TextField.h>
#include <ui/View.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class VTImage;

/// The notifications a skinned view posts (object: the view).
extern const char* const KVTNotificationTableLink;             // "tablelink"
extern const char* const KVTNotificationKeyboardWillAppear;    // "VT_KeyboardWillAppear"
extern const char* const KVTNotificationKeyboardWillDisappear; // "VT_KeyboardWillDisappear"

class VTSkinnedView : public ui::View, public ui::TextFieldDelegate {
 public:
  /// A view of element drawn with skin in frame; formModel may be null (dialogs, bars).
  /// The background is clear; the form defaults, the form values and the depressed item
  /// are taken from the element at once.
  VTSkinnedView(const nlohmann::json& element, const nlohmann::json& skin, const ui::Rect& frame,
                const lang::Ptr<VTFormModel>& formModel, bool shouldCache);
  /// Stops observing every notification.
  ~VTSkinnedView() override;

  /// A new element, form model and cache flag for the same skin, and a redraw. The text
  /// field and the stretchy label stay, and take the new values.
  void updateWithUIElementFormModelShouldCache(const nlohmann::json& element, const lang::Ptr<VTFormModel>& formModel,
                                               bool shouldCache);

  /// Shows or hides the white overlay (only when the view highlights on touch).
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return m_highlighted; }
  /// Sizes the view to its stretchy text: the background's rectangle, with the height the
  /// label needs (the space above and below the stretchy item stays).
  void updateFrameForContent();

  /// The element's value in the form model; null without one.
  const nlohmann::json* modelData() const;
  /// Replaces the element's value in the form model.
  void setModelData(const nlohmann::json& value);
  /// A fetch of a remote image of this view ended: draw again.
  void fetchUpdateNotification(const platform::Notification& notification);

  void syncFormModelAndDefaults();
  void syncFormModelToUI();
  void syncDepressedButtonFromUIElement();
  void setupTextFieldWithItemDefaultTextPassword(const nlohmann::json& item, const std::string& defaultText,
                                                 bool password);

  void drawRect(ui::Canvas& canvas, const ui::Rect& rect) override;
  void touchesBegan(const ui::TouchList& touches) override;

  // ---- Text field delegate ---------------------------------------------------------
  void textFieldDidBeginEditing(ui::TextField* field) override;
  void textFieldDidEndEditing(ui::TextField* field) override;
  bool textFieldShouldChangeCharactersInRange(ui::TextField* field, size_t location, size_t length,
                                              const std::string& replacement) override;
  bool textFieldShouldReturn(ui::TextField* field) override;

  // ---- Accessors ---------------------------------------------------------------------
  const std::string& depressedButton() const { return m_currentDepressedButton; }
  void setDepressedButton(const std::string& id) { m_currentDepressedButton = id; }
  const std::string& disabledItem() const { return m_disabledItem; }
  void setDisabledItem(const std::string& id) { m_disabledItem = id; }
  VTSkinnedViewDelegate* delegate() const { return m_delegate; }
  /// Borrowed: the delegate must outlive its use or be set to null first.
  void setDelegate(VTSkinnedViewDelegate* delegate) { m_delegate = delegate; }
  void set_badgesEnabled(bool on) { m_badgesEnabled = on; }
  bool _badgesEnabled() const { return m_badgesEnabled; }
  void set_shouldHighlightOnTouch(bool on) { m_shouldHighlightOnTouch = on; }
  void set_tableIndexPath(const std::optional<ui::IndexPath>& path) { m_tableIndexPath = path; }
  const std::optional<ui::IndexPath>& _tableIndexPath() const { return m_tableIndexPath; }
  const nlohmann::json& _uiElement() const { return m_uiElement; }
  const nlohmann::json& _skinDescription() const { return m_skinDescription; }
  const lang::Ptr<VTFormModel>& _formModel() const { return m_formModel; }
  bool _shouldCache() const { return m_shouldCache; }
  ui::TextField* _textField() const { return m_textField; }
  ui::Label* _stretchyLabel() const { return m_stretchyLabel; }

 private:
  nlohmann::json m_uiElement;
  nlohmann::json m_skinDescription;
  lang::Ptr<VTFormModel> m_formModel;  // shared with the page: never a released model
  std::string m_currentDepressedButton;  // "" when nothing is depressed
  std::string m_disabledItem;
  VTSkinnedViewDelegate* m_delegate = nullptr;  // borrowed
  std::optional<ui::IndexPath> m_tableIndexPath;
  ui::TextField* m_textField = nullptr;  // borrowed: a subview
  ui::Label* m_stretchyLabel = nullptr;  // borrowed: a subview
  lang::Ptr<ui::View> m_highlightView;
  lang::Ptr<ui::View> m_editingHold;     // the view itself while its field is edited
  bool m_highlighted = false;
  bool m_badgesEnabled = false;
  bool m_shouldCache = false;
  bool m_shouldHighlightOnTouch = false;
  std::set<std::string> m_observed;  // remote image addresses observed
  // Remote pictures made drawable once: address -> (the record's picture, its image).
  std::map<std::string, std::pair<std::shared_ptr<const VTImage>, lang::Ptr<ui::Image>>> m_remoteImages;

  void drawImageItem(ui::Canvas& canvas, const nlohmann::json& item, const std::string& id, size_t index);
  lang::Ptr<ui::Image> remoteImage(const std::string& address, size_t index, bool& queued);
  void postKeyboard(const char* name);
  nlohmann::json elementValue(const std::string& id) const;
};

#endif
