// Skinned views on the headless screen: a skin of solid-colour pictures (background, item
// rectangles, depressed images and the element's depressed item, switches, badges, online
// status), texts judged by their ink, the form model through switches and the text field,
// touches, and remote pictures from the local fake service.

#include "../ThemeFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Skinning/VTSkinnedItemRenderer.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Skinning/VTTabLoadingView.h>
#include <system/UI/Skinning/VTTextField.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTConfig.h>
#include <system/VTLog.h>

#include <platform/notifications.h>
#include <platform/reachability.h>
#include <platform/textinput.h>
#include <ui/Application.h>
#include <ui/Font.h>
#include <ui/TextLayout.h>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using ui::Point;
using ui::Rect;

// Opaque ARGB colours; the theme's pictures are solid squares of these, so a screen pixel's colour
// tells which item drew it, and BLACK, which every frame is cleared to, means nothing was drawn
// there.
const std::uint32_t BLACK = 0xFF000000, BLUE = 0xFF000080, RED = 0xFFFF0000, GREEN = 0xFF00FF00,
                    WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00, GREY = 0xFF808080;

// Builds one skin item from its id, type and rectangle; every key of extra is then copied over it,
// so extra adds keys such as pictures and hrefs and can also replace a base key.
json item(const char* id, const char* type, float x, float y, float w, float h, json extra = json::object()) {
  json i = {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
  for (auto it = extra.begin(); it != extra.end(); ++it) i[it.key()] = it.value();
  return i;
}

// Rectangles are relative to the view. The background is only 5 x 5, to show it still fills the
// whole view; the button has a depressed picture and the tabs have none, the switch draws only its
// depressed picture, and "nopos" has no x or y.
json rowSkin() {
  return json{{"items", json::array({
                            item("background", "image", 50, 50, 5, 5, {{"themesrc", "images/blue.png"}}),
                            item("icon", "image", 10, 10, 20, 20, {{"themesrc", "images/red.png"}}),
                            item("ok", "button", 40, 10, 20, 20,
                                 {{"image", "images/green.png"}, {"depressedimage", "theme://images/white.png"},
                                  {"href", "veltra://ok"}}),
                            item("tab1", "tab", 70, 30, 20, 20, {{"image", "images/green.png"}}),
                            item("tab2", "tab", 120, 30, 20, 20, {{"image", "images/green.png"}}),
                            item("status", "onlinestatus", 100, 10, 10, 10,
                                 {{"onlineimage", "images/green.png"}, {"offlineimage", "images/red.png"}}),
                            item("switch", "switch", 200, 40, 20, 20, {{"depressedimage", "images/red.png"}}),
                            json{{"id", "nopos"}, {"type", "button"}, {"w", 10}, {"h", 10}, {"image", "images/red.png"}},
                        })}};
}

// "title" takes its colour by the master skin's name "textcolour" and "outlined" its outline by
// the name "red", both from standardMaster. "plain" repeats "outlined" without the outline, at y
// 400, as its yardstick; "shrunk" may go down to size 8 within its 100 points.
json textSkin() {
  return json{
      {"items", json::array({
                    item("title", "onelinetext", 10, 10, 280, 24, {{"size", 16}, {"color", "textcolour"}, {"halign", "center"}}),
                    item("right", "onelinetext", 10, 40, 280, 24, {{"size", 16}, {"color", "FFFFFF"}, {"halign", "right"}}),
                    item("outlined", "onelinetext", 10, 70, 280, 30,
                         {{"size", 24}, {"color", "FFFFFF"}, {"bgcolor", "red"}}),
                    item("plain", "onelinetext", 10, 400, 280, 30, {{"size", 24}, {"color", "FFFFFF"}}),
                    item("shrunk", "onelinetext", 10, 110, 100, 24, {{"size", 20}, {"minsize", 8}, {"color", "FFFFFF"}}),
                    item("body", "multilinetext", 10, 140, 150, 200, {{"size", 14}, {"color", "FFFFFF"}}),
                    item("centred", "multilinetext", 170, 140, 140, 200,
                         {{"size", 14}, {"color", "FFFFFF"}, {"valign", "center"}}),
                })}};
}

// The text box leaves 10 points above and 10 below inside a 50-point background, so a view fitted
// to its text is 50 - 30 = 20 points taller than the text.
json stretchySkin() {
  return json{{"items", json::array({item("background", "image", 0, 0, 300, 50, {{"themesrc", "images/blue.png"}}),
                                     item("body", "stretchytext", 10, 10, 280, 30, {{"size", 14}, {"color", "FFFFFF"}})})}};
}

// With the view at the window's origin, the switch at 250, 10 covers the window point 260, 20.
json formSkin() {
  return json{{"items", json::array({item("textinput", "textinput", 10, 10, 200, 30, {{"size", 16}, {"color", "FFFFFF"}}),
                                     item("switch", "switch", 250, 10, 20, 20, {{"depressedimage", "images/red.png"}})})}};
}

// Records each press as "id type href", in order; an item without an href ends in a space, as in
// "tab2 tab ".
struct Pressed : VTSkinnedViewDelegate {
  std::vector<std::string> presses;
  void skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView*, const std::string& id, const std::string& type,
                                                      const std::string& href) override {
    presses.push_back(id + " " + type + " " + href);
  }
};

class VTSkinnedViewTest : public zutest::ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    // One archive, zarnok_002 with the content folder zarnok, holding the standard master skin, no
    // skins and five solid pictures; the yellow 20 x 20 picture is the one the tab badges draw.
    writeTheme("zarnok_002",
               zutest::themeEntries("zarnok", zutest::standardMaster(), {},
                                    {{"images/blue.png", zutest::solidPng(4, 4, BLUE)},
                                     {"images/red.png", zutest::solidPng(4, 4, RED)},
                                     {"images/green.png", zutest::solidPng(4, 4, GREEN)},
                                     {"images/white.png", zutest::solidPng(4, 4, WHITE)},
                                     {"images/global_components/badge.png", zutest::solidPng(20, 20, YELLOW)}}));
    VTPrivateSession::sharedInstance();
    VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");
    // Stops here if the archive did not unpack, since every check below reads its pictures.
    ASSERT_TRUE(VTTheming::sharedInstance()->isThemeAvailableLocally("zarnok_002"));
  }
  void TearDown() override {
    // The link observer and a test's keyboard observer hold lambdas capturing the fixture or a
    // local vector; removing them keeps later notifications from reaching either after the test.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ThemeTest::TearDown();
  }

  // The element supplies each item's value and the skin its layout; adding the view to the window
  // lets drawFrame paint it and taps reach it, and the window's reference keeps it alive beside
  // the returned one.
  lang::Ptr<VTSkinnedView> show(const json& element, const json& skin, const Rect& frame,
                                lang::Ptr<VTFormModel> model = nullptr) {
    lang::Ptr<VTSkinnedView> v = new VTSkinnedView(element, skin, frame, model, false);
    screen().window().addSubview(v);
    return v;
  }
  // Every frame starts from BLACK, so a region left BLACK had nothing drawn on it.
  void draw() { screen().drawFrame(BLACK); }
  // Coordinates are truncated to whole pixels.
  bool regionIs(float x, float y, float w, float h, std::uint32_t argb) {
    return screen().gl().regionIs(int(x), int(y), int(w), int(h), argb);
  }
  // Taps at a window point.
  void tap(float x, float y) {
    // The same touch id begins and ends at one point, with no move between.
    screen().window().touchBegan(1, Point(x, y));
    screen().window().touchEnded(1, Point(x, y));
  }
  // The userInfo of each table-link notification, in the order they came.
  std::vector<json> links;
  void observeLinks() {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, KVTNotificationTableLink, [this](const platform::Notification& n) { links.push_back(n.userInfo); });
  }
};

TEST_F(VTSkinnedViewTest, ItemsDrawInTheirRectanglesAndTheBackgroundFillsTheView) {
  // With the view at 10, 100 every item lands 10 right and 100 down of its skin rectangle: the
  // icon at 10, 10 is drawn at 20, 110 of the window.
  lang::Ptr<VTSkinnedView> v = show(json::object(), rowSkin(), Rect(10, 100, 300, 100));
  draw();
  // The background item's own rectangle is 5 x 5 at 50, 50: it still covers the view.
  EXPECT_TRUE(regionIs(10, 100, 8, 8, BLUE));
  // The view's far corner, 290..310 by 180..200, is blue too.
  EXPECT_TRUE(regionIs(290, 180, 20, 20, BLUE));
  EXPECT_TRUE(regionIs(20, 110, 20, 20, RED));      // icon at 10, 10
  EXPECT_TRUE(regionIs(50, 110, 20, 20, GREEN));    // button, not depressed
  EXPECT_TRUE(regionIs(210, 140, 20, 20, BLUE));    // switch off: nothing over the background
  // One pixel up and left of the view stays untouched. The icon's 20 x 20 = 400 pixels are then
  // all the red on screen, since the status shows its online picture and the switch is off; a
  // drawn 10 x 10 "nopos" would have made 500.
  EXPECT_TRUE(screen().gl().pixelIs(9, 99, BLACK)); // nothing outside the view
  // The item without a position draws nowhere (it would have been red).
  EXPECT_EQ(screen().countPixels(Rect(0, 0, 320, 480), RED), 400);

  v->setDepressedButton("ok");
  v->setNeedsDisplay();
  draw();
  EXPECT_TRUE(regionIs(50, 110, 20, 20, WHITE));  // the depressed image, by a "theme://" path
  // A disabled item is skipped even while it is the depressed one, leaving the background under
  // it.
  v->setDisabledItem("ok");
  v->setNeedsDisplay();
  draw();
  EXPECT_TRUE(regionIs(50, 110, 20, 20, BLUE));   // a disabled item is not drawn
}

// The element's "depressedbutton": the item it names shows its depressed picture from the
// start (a tab without one that loads shows its own); an element naming another item
// moves it there; one without the key, or with a value that is no text, leaves it.
TEST_F(VTSkinnedViewTest, TheItemTheElementNamesDepressedIsDrawnPressed) {
  lang::Ptr<VTSkinnedView> v = show(json{{"depressedbutton", "ok"}}, rowSkin(), Rect(10, 100, 300, 100));
  // The element's "depressedbutton" is taken at construction, before any drawing.
  EXPECT_EQ(v->depressedButton(), "ok");
  draw();
  EXPECT_TRUE(regionIs(50, 110, 20, 20, WHITE));
  // Steps run in order on one view, each expecting the state the one before left: tab1 takes the
  // press from ok, an element without the key or with the number 3 keeps tab1, and naming ok again
  // brings back its white picture.
  const struct {
    json element;
    const char* depressed;
    std::uint32_t ok;
  } steps[] = {
      {json{{"depressedbutton", "tab1"}}, "tab1", GREEN},
      {json::object(), "tab1", GREEN},
      {json{{"depressedbutton", 3}}, "tab1", GREEN},
      {json{{"depressedbutton", "ok"}, {"ok", "https://example.org/ok"}}, "ok", WHITE},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.element.dump());
    // Re-applies an element to the existing view, with no form model.
    v->updateWithUIElementFormModelShouldCache(s.element, nullptr, false);
    EXPECT_EQ(v->depressedButton(), s.depressed);
    draw();
    EXPECT_TRUE(regionIs(50, 110, 20, 20, s.ok));
    EXPECT_TRUE(regionIs(80, 130, 20, 20, GREEN));  // tab1 has no depressed picture
  }
}

TEST_F(VTSkinnedViewTest, OnlineStatusFollowsReachability) {
  lang::Ptr<VTSkinnedView> v = show(json::object(), rowSkin(), Rect(10, 100, 300, 100));
  draw();
  // The status item at 100, 10 of the view is at 110, 110 of the window; while the network is
  // reachable it shows its onlineimage.
  EXPECT_TRUE(regionIs(110, 110, 10, 10, GREEN));
  // With reachability overridden, the next drawing shows the offlineimage.
  platform::Reachability::setOverride(platform::NetworkStatus::NotReachable);
  v->setNeedsDisplay();
  draw();
  EXPECT_TRUE(regionIs(110, 110, 10, 10, RED));
}

TEST_F(VTSkinnedViewTest, TabBadgesShowTheirValueAndSumIntoTheIconBadge) {
  // A starting value of 99 shows that the view overwrote the icon badge.
  ui::Application::shared().setApplicationIconBadgeNumber(99);
  // tab1 carries the text "3" and tab2 the number 0; their sum, 3 + 0 = 3, becomes the icon badge
  // once the view draws with badges enabled.
  lang::Ptr<VTSkinnedView> v = show(json{{"tab1", "3"}, {"tab2", 0}}, rowSkin(), Rect(10, 100, 300, 100));
  v->set_badgesEnabled(true);
  draw();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
  // Portrait: at x + w - 20 + 6 and y - 6 of the tab (70, 30, 20 x 20), at its own size.
  EXPECT_TRUE(regionIs(10 + 76, 100 + 24, 2, 20, YELLOW));
  // Everything not blue in 80..120 by 120..152: the tab covers 80..100 by 130..150, the badge at
  // 70 + 20 - 20 + 6 = 76 and 30 - 6 = 24 covers 86..106 by 124..144, so their union is 80..106 by
  // 124..150, 26 x 26.
  const Rect badge = screen().inkBounds(Rect(10 + 70, 100 + 20, 40, 32), BLUE);
  EXPECT_EQ(badge, Rect(10 + 70, 100 + 24, 26, 26));  // the tab and its badge
  // The badge text is drawn in white over the yellow.
  EXPECT_GT(screen().countPixels(Rect(10 + 76, 100 + 24, 20, 20), WHITE), 5);

  // Landscape: the badge sits at the tab's own top.
  VTPrivateSession::sharedInstance()->lockToOrientation(3);
  // In landscape tab1's 7 and tab2's text "12" add up to 19, and the badge moves to the tab's own
  // top, y 30, which is 130 in the window.
  v->updateWithUIElementFormModelShouldCache(json{{"tab1", 7}, {"tab2", "12"}}, nullptr, false);
  draw();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 19);
  EXPECT_TRUE(regionIs(10 + 76, 100 + 30, 2, 20, YELLOW));
  // Portrait is restored so the orientation lock does not carry into later checks.
  VTPrivateSession::sharedInstance()->lockToOrientation(0);

  // No values: no badges, and the icon badge becomes 0.
  v->updateWithUIElementFormModelShouldCache(json::object(), nullptr, false);
  // With no values no tab draws a badge, and the icon badge is set to 0.
  draw();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(screen().countPixels(Rect(0, 0, 320, 480), YELLOW), 0);
  // Without badges enabled the icon badge is left alone.
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  // With badges off the view leaves the icon badge as it was set, though tab1 has a value.
  v->set_badgesEnabled(false);
  v->updateWithUIElementFormModelShouldCache(json{{"tab1", 1}}, nullptr, false);
  draw();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);
}

TEST_F(VTSkinnedViewTest, SwitchTogglesWithinTwelvePointsAndStoresItsValue) {
  lang::Ptr<VTFormModel> model = new VTFormModel;
  lang::Ptr<VTSkinnedView> v =
      show(json{{"type", "form_switch"}, {"formid", "notify"}}, rowSkin(), Rect(10, 100, 300, 100), model);
  // A switch with no stored value writes 0 into the model at construction.
  EXPECT_EQ(model->values["notify"], 0);  // the default of a switch
  // The switch is 20 x 20 at 200, 40 of the view, so at 210, 140 of the window.
  tap(210 - 13, 150);  // 13 points left: nothing
  // The switch spans 210..230 by 140..160 of the window; a tap at x 197, 13 points short of it,
  // toggles nothing, while one at x 200, 10 points short, still reaches it.
  EXPECT_EQ(model->values["notify"], 0);
  tap(210 - 10, 150);  // 10 points left: on
  EXPECT_EQ(model->values["notify"], 1);
  // The switch being on means it is the depressed item, which draws its red depressedimage.
  EXPECT_EQ(v->depressedButton(), "switch");
  draw();
  EXPECT_TRUE(regionIs(210, 140, 20, 20, RED));
  // A tap inside flips it back to 0 and clears the depressed item.
  tap(215, 165);  // inside, again: off
  EXPECT_EQ(model->values["notify"], 0);
  EXPECT_EQ(v->depressedButton(), "");
  // 241, 129 is 11 points right of the edge at 230 and 11 above the top at 140, within the reach
  // that 10 points met and 13 did not.
  tap(210 + 20 + 11, 140 - 11);  // beyond the corner, within 12 on both axes
  EXPECT_EQ(model->values["notify"], 1);
}

TEST_F(VTSkinnedViewTest, FormDefaultsAndSwitchValuesFromTheModel) {
  lang::Ptr<VTFormModel> model = new VTFormModel;
  // A value already in the model outranks the element's "formdefault", and the field shows it.
  model->values["kept"] = "typed";
  model->values["on"] = 1;
  lang::Ptr<VTSkinnedView> text = show(
      json{{"type", "form_textinput"}, {"formid", "kept"}, {"formdefault", "default"}}, formSkin(), Rect(0, 0, 300, 50), model);
  EXPECT_EQ(model->values["kept"], "typed");
  ASSERT_TRUE(text->_textField());
  EXPECT_EQ(text->_textField()->text(), "typed");
  lang::Ptr<VTSkinnedView> on = show(json{{"type", "form_switch"}, {"formid", "on"}}, formSkin(), Rect(0, 50, 300, 50), model);
  // The stored 1 starts the switch on.
  EXPECT_EQ(on->depressedButton(), "switch");
  lang::Ptr<VTSkinnedView> fresh =
      show(json{{"type", "form_textinput"}, {"formid", "new"}, {"formdefault", "hello"}}, formSkin(), Rect(0, 100, 300, 50), model);
  // "new" has no value yet, so its default "hello" is written into the model as well as shown.
  EXPECT_EQ(model->values["new"], "hello");
  EXPECT_EQ(fresh->_textField()->text(), "hello");
  // A switch value that is no number is a failed check and leaves the switch off.
  model->values["bad"] = "yes";
  // Counting failed checks before and after shows the view made one for the value "yes".
  const long checks = VTFailedCheckCount();
  lang::Ptr<VTSkinnedView> bad = show(json{{"type", "form_switch"}, {"formid", "bad"}}, formSkin(), Rect(0, 150, 300, 50), model);
  EXPECT_EQ(VTFailedCheckCount(), checks + 1);
  EXPECT_EQ(bad->depressedButton(), "");
  // A form element without a type and without a default fails a check and stores nothing.
  lang::Ptr<VTSkinnedView> untyped = show(json{{"formid", "x"}}, formSkin(), Rect(0, 200, 300, 50), model);
  // Without "type" the view stores nothing under "x" and logs the reason.
  EXPECT_FALSE(model->values.contains("x"));
  EXPECT_TRUE(logged("[VTSkinnedView] no element type for form element in UI description"));
}

TEST_F(VTSkinnedViewTest, TextFieldEditsReachTheFormModelAndAPasswordStartsEmptyAndMasked) {
  lang::Ptr<VTFormModel> model = new VTFormModel;
  std::vector<std::string> keyboard;
  // Each keyboard notification is recorded as its name and its userInfo as JSON; the lambda holds
  // the local vector by reference until TearDown removes the observer.
  for (const char* name : {KVTNotificationKeyboardWillAppear, KVTNotificationKeyboardWillDisappear})
    platform::NotificationCenter::defaultCenter().addObserver(this, name, [&keyboard](const platform::Notification& n) {
      keyboard.push_back(n.name + " " + n.userInfo.dump());
    });
  lang::Ptr<VTSkinnedView> v = show(json{{"type", "form_textinput"}, {"formid", "name"}, {"flags", "emailkeyboard"}},
                                    formSkin(), Rect(0, 0, 300, 50), model);
  // Set after construction but before editing; both keyboard notifications then carry section 2,
  // row 5.
  v->set_tableIndexPath(ui::IndexPath(2, 5));
  ui::TextField* field = v->_textField();
  ASSERT_TRUE(field);
  // The "emailkeyboard" flag chooses the e-mail keyboard and turns off autocapitalising.
  EXPECT_EQ(field->keyboardType(), ui::TextField::KEYBOARD_EMAIL_ADDRESS);
  EXPECT_FALSE(field->autocapitalizes());
  // The field takes the text input item's rectangle in view coordinates; with the view at the
  // window's origin, a tap at 20, 20 lands in it and starts editing.
  EXPECT_EQ(field->frame(), Rect(10, 10, 200, 30));
  tap(20, 20);
  EXPECT_TRUE(field->isEditing());
  platform::TextInput& input = platform::TextInput::shared();
  // Each insertion reaches the model at once, not only when editing ends.
  input.insertText("bob@example.org");
  EXPECT_EQ(model->values["name"], "bob@example.org");
  for (int i = 0; i < 12; ++i) input.pressKey(platform::TextKey::Left);  // after "bob"
  input.insertText("by");
  EXPECT_EQ(model->values["name"], "bobby@example.org");  // the replaced range applied
  // Backspace removes the "y" before the caret and Delete the "@" after it, leaving
  // "bobbexample.org".
  input.pressKey(platform::TextKey::Backspace);
  input.pressKey(platform::TextKey::Delete);
  EXPECT_EQ(model->values["name"], "bobbexample.org");
  // Return ends editing, and the model keeps the last text.
  input.pressKey(platform::TextKey::Return);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(model->values["name"], "bobbexample.org");
  EXPECT_EQ(keyboard, (std::vector<std::string>{"VT_KeyboardWillAppear {\"row\":5,\"section\":2}",
                                                "VT_KeyboardWillDisappear {\"row\":5,\"section\":2}"}));

  // A password field ignores its "formdefault": the model starts at the empty text.
  lang::Ptr<VTSkinnedView> password =
      show(json{{"type", "form_passwordinput"}, {"formid", "pw"}, {"formdefault", "secret"}}, formSkin(),
           Rect(0, 100, 300, 50), model);
  EXPECT_EQ(model->values["pw"], "");
  ASSERT_TRUE(password->_textField());
  EXPECT_TRUE(password->_textField()->isSecureTextEntry());
  password->_textField()->becomeFirstResponder();
  input.insertText("hunter2");
  EXPECT_EQ(model->values["pw"], "hunter2");
  // What the field shows does not contain the typed password, though the model holds it.
  EXPECT_EQ(password->_textField()->displayedText().find("hunter2"), std::string::npos);
  password->_textField()->resignFirstResponder();
}

TEST_F(VTSkinnedViewTest, AViewOutlivingItsPageWritesIntoALiveFormModel) {
  lang::Ptr<VTFormModel> model = new VTFormModel;
  lang::Ptr<VTSkinnedView> v = show(json{{"type", "form_switch"}, {"formid", "s"}}, formSkin(), Rect(0, 0, 300, 50), model);
  // The raw pointer only serves to compare with once the page's reference is gone.
  VTFormModel* raw = model;
  model = nullptr;  // the page lets go of its model
  // The switch, 20 x 20 at 250, 10 of a view at the origin, covers 260, 20.
  tap(260, 20);
  EXPECT_EQ(raw->values["s"], 1);  // still alive: the view shares it
  EXPECT_EQ(v->_formModel().ptr(), raw);
}

TEST_F(VTSkinnedViewTest, TouchesOnButtonsAndTabsGoToTheDelegateOrBecomeLinks) {
  observeLinks();
  // ok and tab1 get a URL value from the element; tab2 gets none.
  lang::Ptr<VTSkinnedView> v =
      show(json{{"ok", "https://example.org/ok"}, {"tab1", "https://example.org/tab"}}, rowSkin(), Rect(10, 100, 300, 100));
  // ok spans 50..70 by 110..130 of the window; tab1 spans 80..100 and tab2 130..150, both by
  // 130..150.
  tap(55, 115);  // ok
  tap(85, 135);  // tab1
  tap(135, 135); // tab2 has no value: no link, and the touch goes on
  ASSERT_EQ(links.size(), 2u);
  // A button's link carries just the URL; a tab's adds "nostackpush": 1.
  EXPECT_EQ(links[0], (json{{"url", "https://example.org/ok"}}));
  EXPECT_EQ(links[1], (json{{"url", "https://example.org/tab"}, {"nostackpush", 1}}));

  // With a delegate set, each press goes to it with the skin's href instead of the element's value
  // and no link is posted; tab2 is reported too, though it has no value.
  Pressed delegate;
  v->setDelegate(&delegate);
  tap(55, 115);
  tap(135, 135);
  EXPECT_EQ(delegate.presses, (std::vector<std::string>{"ok button veltra://ok", "tab2 tab "}));
  EXPECT_EQ(v->depressedButton(), "tab2");  // a pressed tab stays depressed
  EXPECT_EQ(links.size(), 2u);
  // The delegate lives on the stack while the window still holds the view, so it is unset before
  // it goes.
  v->setDelegate(nullptr);
}

TEST_F(VTSkinnedViewTest, HighlightOverlayShowsEachTime) {
  lang::Ptr<VTSkinnedView> v = show(json::object(), rowSkin(), Rect(10, 100, 300, 100));
  // The highlight is drawn only with this turned on.
  v->set_shouldHighlightOnTouch(true);
  // Two rounds show the overlay appears again after it was removed once.
  for (int round = 0; round < 2; ++round) {
    v->setHighlighted(true);
    // At 300, 190, on the background inside the view, white at 0.4 over blue gives red and green
    // 0.4 x 255 = 102 (0x66) and blue 0.6 x 128 + 102 = 179 (0xB3).
    draw();
    // Blue under white at 0.4.
    EXPECT_TRUE(screen().gl().pixelIs(300, 190, 0xFF6666B3)) << round;
    v->setHighlighted(false);
    draw();
    EXPECT_TRUE(screen().gl().pixelIs(300, 190, BLUE)) << round;
  }
}

TEST_F(VTSkinnedViewTest, TextsAlignWrapShrinkAndOutline) {
  const std::string longText = "A line of words that is much wider than its box";
  const std::string body = "Several words set in a narrow box wrap onto a number of lines";
  lang::Ptr<VTSkinnedView> v = show(json{{"title", "Hi"}, {"right", "Hi"}, {"outlined", "MM"}, {"plain", "MM"}, {"shrunk", longText},
                                         {"body", body}, {"centred", "one two"}},
                                    textSkin(), Rect(0, 0, 320, 480));
  draw();
  // inkBounds bounds the pixels unlike the given colour, here the text on black; the centred
  // title's middle should be at 10 + 280 / 2 = 150.
  const Rect title = screen().inkBounds(Rect(10, 10, 280, 24), BLACK);
  EXPECT_NEAR(title.midX(), 150, 2);
  // Right-aligned text ends at the box's right edge, 10 + 280 = 290; the same text at the same
  // size has the same ink size either way.
  const Rect right = screen().inkBounds(Rect(10, 40, 280, 24), BLACK);
  EXPECT_NEAR(right.maxX(), 290, 2);
  EXPECT_EQ(title.size, right.size);

  // Outline: red around white strokes.
  const Rect outlined(10, 70, 280, 30);
  // The master's "red" outline and the white strokes each take more than 40 pixels.
  EXPECT_GT(screen().countPixels(outlined, RED), 40);
  EXPECT_GT(screen().countPixels(outlined, WHITE), 40);
  const Rect ink = screen().inkBounds(outlined, BLACK);
  const Rect plain = screen().inkBounds(Rect(10, 400, 280, 30), BLACK);
  // "outlined" and "plain" share text and size, so the outline alone adds a pixel on each side, 2
  // in each dimension.
  EXPECT_EQ(ink.size, ui::Size(plain.size.width + 2, plain.size.height + 2));  // a pixel more all round
  EXPECT_EQ(screen().countPixels(Rect(10, 400, 280, 30), RED), 0);

  // Shrunk into its 100 points.
  const Rect shrunk = screen().inkBounds(Rect(0, 105, 320, 34), BLACK);
  // The search rectangle is wider than the 10..110 box so that overflow would show; the ink stays
  // inside with a point of slack, yet is over 60 points wide.
  EXPECT_GE(shrunk.minX(), 10);
  EXPECT_LE(shrunk.maxX(), 111);
  EXPECT_GT(shrunk.size.width, 60);

  // Wrapped: as many lines as the layout makes, from the top of the box.
  const ui::TextLayout layout(body, ui::Font::boldSystemFont(14), 150);
  // The expected lines come from laying out the same text in a bold 14-point system font at the
  // box's 150 points.
  const Rect wrapped = screen().inkBounds(Rect(10, 140, 150, 200), BLACK);
  const float lines = float(layout.lines().size());
  EXPECT_GE(layout.lines().size(), 4u);
  // Every line but the last is full height, so the ink is taller than (lines - 1) line heights,
  // and it starts within the first line below the box's top.
  EXPECT_GT(wrapped.size.height, (lines - 1) * layout.lineHeight());
  EXPECT_LT(wrapped.minY(), 140 + layout.lineHeight());
  // Centred vertically: "one two" in the middle of its 200-point box.
  const Rect centred = screen().inkBounds(Rect(170, 140, 140, 200), BLACK);
  // The box spans 140..340, so its middle is 240.
  EXPECT_NEAR(centred.midY(), 240, 4);
}

TEST_F(VTSkinnedViewTest, StretchyTextSizesTheViewAndAReusedViewTakesNewText) {
  const std::string shortText = "Short";
  const std::string longText = "This text is long enough to wrap onto several lines of the stretchy label, "
                               "which then grows the view to fit all of them";
  // The frame starts only 10 high; updateFrameForContent sets its height from the text.
  lang::Ptr<VTSkinnedView> v = show(json{{"body", shortText}}, stretchySkin(), Rect(0, 0, 300, 10));
  v->updateFrameForContent();
  const float line = ui::Font::boldSystemFont(14).lineHeight();
  // One line of short text: 50 - 30 + one line height.
  EXPECT_EQ(v->frame(), Rect(0, 0, 300, 50 - 30 + line));
  ASSERT_TRUE(v->_stretchyLabel());
  EXPECT_EQ(v->_stretchyLabel()->text(), shortText);

  // Reusing the view replaces the label's text and, after updateFrameForContent, the height: 20
  // plus one line height per line laid out in the box's 280 points.
  v->updateWithUIElementFormModelShouldCache(json{{"body", longText}}, nullptr, false);
  v->updateFrameForContent();
  const ui::TextLayout layout(longText, ui::Font::boldSystemFont(14), 280);
  ASSERT_GE(layout.lines().size(), 3u);
  EXPECT_EQ(v->frame().size.height, 20 + float(layout.lines().size()) * line);
  EXPECT_EQ(v->_stretchyLabel()->text(), longText);
  draw();
  const Rect ink = screen().inkBounds(Rect(0, 0, 320, 480), BLACK);
  // The ink against black over the whole screen is the blue background, so its height matches the
  // grown frame's.
  EXPECT_EQ(ink.size.height, v->frame().size.height);  // the blue background fills the grown view
  EXPECT_GT(screen().countPixels(Rect(0, 0, 300, v->frame().size.height), WHITE), 50);
}

TEST_F(VTSkinnedViewTest, LoadingViewAndPassThroughTextField) {
  lang::Ptr<VTTabLoadingView> loading = new VTTabLoadingView(Rect(0, 0, 320, 320));
  screen().window().addSubview(loading);
  // The spinner is centred in the 320 x 320 view and running.
  EXPECT_EQ(loading->_spinner()->center(), Point(160, 160));
  EXPECT_TRUE(loading->_spinner()->isAnimating());
  draw();
  // 0xFF102030 is the standard master's "tablebackgroundcolor" 102030 at full alpha; it fills the
  // corner, and something unlike it is drawn in the middle.
  EXPECT_TRUE(screen().gl().pixelIs(5, 5, 0xFF102030));  // the master skin's table background
  EXPECT_FALSE(screen().inkBounds(Rect(130, 130, 60, 60), 0xFF102030).isEmpty());

  // Counts the touches that begin on it.
  struct Catcher : ui::View {
    int began = 0;
    using ui::View::View;
    void touchesBegan(const ui::TouchList&) override { ++began; }
  };
  lang::Ptr<Catcher> parent = new Catcher(Rect(0, 330, 320, 100));
  // The field at 0, 0 of a parent at 0, 330 covers 10, 340 of the window.
  lang::Ptr<VTTextField> field = new VTTextField(Rect(0, 0, 100, 30));
  parent->addSubview(field);
  screen().window().addSubview(parent);
  tap(10, 340);
  // By default the field keeps the touch from its parent.
  EXPECT_EQ(parent->began, 0);
  field->resignFirstResponder();
  // With pass-through on, the parent gets the touch too while the field still starts editing.
  field->setPassThroughEvents(true);
  tap(10, 340);
  EXPECT_EQ(parent->began, 1);
  EXPECT_TRUE(field->isEditing());
  field->resignFirstResponder();
}

// ---- Remote pictures -----------------------------------------------------------------------

class VTSkinnedViewRemoteTest : public VTSkinnedViewTest {
 protected:
  // Four 50 x 50 image items in a row at x 10, 70, 130 and 190, each with the blue theme picture
  // as its placeholder.
  json imageSkin() {
    json items = json::array();
    for (int i = 0; i < 4; ++i)
      items.push_back(item(("pic" + std::to_string(i)).c_str(), "image", float(10 + 60 * i), 10, 50, 50,
                           {{"themesrc", "images/blue.png"}}));
    return json{{"items", items}};
  }
  // A picture's HTTPS URL on the fake service.
  std::string address(const std::string& name) { return "https://" + m_fake.host() + "/images/" + name; }
  // No transfer is under way, and what is still queued has failed for good.
  static bool fetchesDone() {
    // A queued record whose attempts are at most MAX_ATTEMPT_COUNT_TO_START may still be started,
    // so it counts as pending.
    for (const auto& record : VTFetchManager::sharedInstance()->_fetchQueue())
      if (record->_networkOpAttemptCount() <= VTConfig::MAX_ATTEMPT_COUNT_TO_START) return false;
    return platform::URLConnection::activeCount() == 0;
  }
};

TEST_F(VTSkinnedViewRemoteTest, PlaceholderWhileLoadingThenThePictureOrNothing) {
  // Served correctly but only after the delay.
  m_fake.setImage("slow.png", zutest::solidPng(8, 8, GREEN));
  // Served as a PNG, though its body is text.
  m_fake.setImage("text.png", "this is not a picture", "image/png");
  m_fake.setImage("huge.png", zutest::solidPng(5000, 1, RED));  // wider than any picture accepted
  m_fake.setDelaySeconds(0.3);
  // The 0.3-second delay applies only to requests the chooser marks, here those for slow.png.
  m_fake.setFaultChooser([](const fakeservice::RecordedRequest& r) {
    return r.route() == "/images/slow.png" ? fakeservice::Fault::Delay : fakeservice::Fault::None;
  });
  // missing.png was never set, so the fake answers 404.
  lang::Ptr<VTSkinnedView> v = show(json{{"pic0", address("slow.png")}, {"pic1", address("missing.png")},
                                         {"pic2", address("text.png")}, {"pic3", address("huge.png")}},
                                    imageSkin(), Rect(0, 0, 320, 100));
  draw();
  // The drawing that queued the fetches shows the placeholders.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(regionIs(float(10 + 60 * i), 10, 50, 50, BLUE)) << i;
  // One fetch is queued per remote picture.
  EXPECT_EQ(VTFetchManager::sharedInstance()->_fetchQueue().size(), 4u);
  // Drawn again before anything arrived: the items stay empty.
  v->setNeedsDisplay();
  // Drawing again before data arrives leaves the items empty: only the drawing that queued the
  // fetches used the placeholders.
  draw();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(regionIs(float(10 + 60 * i), 10, 50, 50, BLACK)) << i;

  // Runs until the slow picture has arrived and the three others have failed for good.
  ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
  EXPECT_TRUE(v->needsDisplay());  // the fetches' ends asked for a redraw
  draw();
  EXPECT_TRUE(regionIs(10, 10, 50, 50, GREEN));   // the slow picture, scaled into its item
  EXPECT_TRUE(regionIs(70, 10, 50, 50, BLACK));   // 404
  EXPECT_TRUE(regionIs(130, 10, 50, 50, BLACK));  // not a picture
  EXPECT_TRUE(regionIs(190, 10, 50, 50, BLACK));  // refused by the limits
  // Failed fetches are not started again by further drawings.
  const size_t requests = m_fake.requestCount();
  // The three failed records stay queued; a further drawing must neither add to them nor restart
  // them.
  const size_t failed = VTFetchManager::sharedInstance()->_fetchQueue().size();
  v->setNeedsDisplay();
  draw();
  EXPECT_TRUE(fetchesDone());
  EXPECT_EQ(VTFetchManager::sharedInstance()->_fetchQueue().size(), failed);
  // One second of the virtual clock passes without a new request reaching the fake.
  advance(1);
  EXPECT_EQ(m_fake.requestCount(), requests);
  // Releasing the view stops its observing.
  v->removeFromSuperview();
  // Observers of a picture are registered under its URL's absolute string; a view removed from the
  // window but still referenced keeps observing.
  const std::string name = platform::URL(address("slow.png")).absoluteString();
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(name), 1u);
  // Dropping the last reference releases the view, and its observer goes with it.
  v = nullptr;
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(name), 0u);
}

}  // namespace
