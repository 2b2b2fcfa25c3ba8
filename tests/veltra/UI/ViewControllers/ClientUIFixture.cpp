/*
 * Test fixture for the UI view controller tests. SetUp writes a theme whose skins are built from
 * small JSON helpers and solid-color images, starts a session on that theme, and registers canned
 * pages with the fake server. Tests then call open to root a global nav controller in the screen
 * window. They drive it with settle and the tap helpers, and read the result back through shown,
 * stack and name. signedIn sets or clears the shared data store's sign-in time, and TearDown
 * detaches the root controller and unlocks orientation before the base teardown.
 */
#include "ClientUIFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>

#include <platform/runloop.h>

namespace zutest {

using json = nlohmann::json;

namespace {

// Geometry and id/type go in first; each key of extra is copied over them afterwards, so an extra
// key such as "x" replaces the positional value.
json item(const char* id, const char* type, float x, float y, float w, float h, json extra = json::object()) {
  json i = {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
  for (auto it = extra.begin(); it != extra.end(); ++it) i[it.key()] = it.value();
  return i;
}

// Keeps the items in the order given, under an "items" key, which is the shape each skin entry
// below expects.
json skin(std::initializer_list<json> items) {
  json list = json::array();
  for (const json& i : items) list.push_back(i);
  return json{{"items", list}};
}

// Image items take their picture from the "themesrc" key, not "image".
json picture(const char* id, float x, float y, float w, float h, const char* image) {
  return item(id, "image", x, y, w, h, {{"themesrc", image}});
}

// The image argument overwrites any "image" key already in extra. The type is passed in so the
// same helper builds both "button" and "tab" items.
json button(const char* id, const char* type, float x, float y, float w, float h, const char* image, json extra = json::object()) {
  extra["image"] = image;
  return item(id, type, x, y, w, h, extra);
}

// Labels always use size 14 white text; only the frame varies.
json label(const char* id, float x, float y, float w, float h) {
  return item(id, "onelinetext", x, y, w, h, {{"size", 14}, {"color", "FFFFFF"}});
}

}  // namespace

// An empty href leaves the key out entirely rather than storing "". Extra keys are merged last and
// may replace type, label or href.
json row(const std::string& text, const std::string& href, json extra) {
  json r = {{"type", "row"}, {"label", text}};
  if (!href.empty()) r["href"] = href;
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  return r;
}

// Builds one group whose title repeats the page title. The cache key is always written with
// whatever string is passed.
json page(const std::string& title, const json& rows, const std::string& cache) {
  json p = {{"uitype", "plaintable"}, {"title", title}, {"groups", json::array({json{{"title", title}, {"items", rows}}})}};
  p["cache"] = cache;
  return p;
}

void ClientUITest::SetUp() {
  ThemeTest::SetUp();
  // The theme name written here must match the one passed to the session and to setCurrentTheme
  // below, since both look it up by name.
  writeTheme(
      "zarnok_002",
      themeEntries(
          "zarnok", standardMaster(),
          {{"row", skin({picture("background", 0, 0, 320, 44, "images/row.png"), label("label", 10, 10, 300, 24),
                         picture("icon", 280, 4, 36, 36, "images/row.png")})},
           {"tallrow", skin({picture("background", 0, 0, 320, 80, "images/tall.png"), label("label", 10, 10, 300, 24)})},
           {"choicerow", skin({picture("background", 0, 0, 320, 44, "images/row.png"), label("label", 10, 10, 200, 24),
                               button("pick", "button", 260, 4, 36, 36, "images/tab.png",
                                      {{"depressedimage", "images/tabon.png"}})})},
           {"stretchyrow",
            skin({picture("background", 0, 0, 320, 44, "images/row.png"),
                  item("text", "stretchytext", 10, 10, 300, 24, {{"size", 14}, {"color", "FFFFFF"}})})},
           {"form_switch", skin({picture("background", 0, 0, 320, 44, "images/row.png"),
                               item("switch", "switch", 280, 10, 24, 24, {{"depressedimage", "images/on.png"}})})},
           {"form_textinput", skin({picture("background", 0, 0, 320, 44, "images/row.png"),
                             item("textinput", "textinput", 10, 5, 300, 34, {{"size", 16}, {"color", "FFFFFF"}})})},
           {"globalnav_portrait",
            skin({picture("barbg", 0, 0, 320, 40, "images/bar.png"), button("backbutton", "button", 0, 0, 80, 40, "images/back.png"),
                  button("closebutton", "button", 240, 0, 80, 40, "images/close.png"),
                  button("profiletab", "tab", 0, 80, 80, 80, "images/tab.png",
                         {{"depressedimage", "images/tabon.png"}, {"href", "profile.vuid"}}),
                  button("leaderboardtab", "tab", 80, 80, 80, 80, "images/tab.png",
                         {{"depressedimage", "images/tabon.png"}, {"href", "leaderboard.vuid"}}),
                  item("status", "onlinestatus", 160, 0, 40, 40,
                       {{"onlineimage", "images/yes.png"}, {"offlineimage", "images/no.png"}})})},
           {"globalnav_landscape",
            skin({picture("barbg", 0, 0, 160, 40, "images/bar.png"), button("backbutton", "button", 0, 0, 80, 40, "images/back.png"),
                  button("closebutton", "button", 80, 0, 80, 40, "images/close.png"),
                  button("profiletab", "tab", 0, 80, 160, 60, "images/tab.png",
                         {{"depressedimage", "images/tabon.png"}, {"href", "profile.vuid"}}),
                  button("leaderboardtab", "tab", 0, 140, 160, 60, "images/tab.png",
                         {{"depressedimage", "images/tabon.png"}, {"href", "leaderboard.vuid"}})})},
           {"basicnav_portrait",
            skin({picture("barbg", 0, 0, 320, 40, "images/bar.png"), button("backbutton", "button", 0, 0, 80, 40, "images/back.png"),
                  button("closebutton", "button", 240, 0, 80, 40, "images/close.png")})},
           {"basicnav_landscape",
            skin({picture("barbg", 0, 0, 160, 40, "images/bar.png"), button("backbutton", "button", 0, 0, 80, 40, "images/back.png"),
                  button("closebutton", "button", 80, 0, 80, 40, "images/close.png")})},
           {"dialog_twobutton",
            skin({picture("background", 0, 0, 280, 280, "images/dialog.png"), label("title", 10, 10, 260, 24),
                  label("body", 10, 40, 260, 24), button("button1", "button", 20, 200, 100, 40, "images/yes.png"),
                  button("button2", "button", 160, 200, 100, 40, "images/no.png")})},
           {"dialog_onebutton",
            skin({picture("background", 0, 0, 280, 280, "images/dialog.png"), label("title", 10, 10, 260, 24),
                  button("button1", "button", 20, 200, 100, 40, "images/yes.png")})}},
          {{"images/row.png", solidPng(4, 4, ROW_BG)},
           {"images/tall.png", solidPng(4, 4, TALL_BG)},
           {"images/bar.png", solidPng(4, 4, BAR_BG)},
           {"images/back.png", solidPng(4, 4, BACK)},
           {"images/close.png", solidPng(4, 4, CLOSE)},
           {"images/tab.png", solidPng(4, 4, TAB)},
           {"images/tabon.png", solidPng(4, 4, TAB_ON)},
           {"images/on.png", solidPng(4, 4, SWITCH_ON)},
           {"images/dialog.png", solidPng(4, 4, DIALOG_BG)},
           {"images/yes.png", solidPng(4, 4, YES)},
           {"images/no.png", solidPng(4, 4, NO)}}));
  // Runs after writeTheme so the theme files already exist when the session and theming pick them
  // up.
  VeltraSession::initWithAppIDDelegateVersionThemeSecretKey(APP_ID, &game, 1.0, "zarnok_002", APP_SECRET);
  VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");

  // Three profile rows ("Profile 0" to "Profile 2"), each linking to friends.vuid. Profile shares
  // the "basedata" cache with globalnav.
  json rows = json::array();
  for (int i = 0; i < 3; ++i) rows.push_back(row("Profile " + std::to_string(i), "friends.vuid"));
  m_fake.setPage("profile.vuid", page("Profile", rows, "basedata"));
  m_fake.setPage("leaderboard.vuid", page("Leaderboard", json::array({row("Best", "friends.vuid")})));
  m_fake.setPage("achievements.vuid", page("Achievements", json::array()));
  m_fake.setPage("challenges.vuid", page("Challenges", json::array()));
  m_fake.setPage("friends.vuid", page("Friends", json::array({row("Friend", "profile.vuid")})));
  m_fake.setPage("splash.vuid", page("Welcome", json::array({row("Sign in", "veltra://activateui"),
                                                              row("Guest", "veltra://activateuiasguest")})));
  m_fake.setPage("logout", page("Signed out", json::array({row("Sign in again", "veltra://activateui")})));
  // Unlike the plaintable pages, the nav page is a toplevel entry whose uidata names the globalnav
  // type.
  m_fake.setPage("globalnav.vuid", json{{"uitype", "toplevel"}, {"cache", "basedata"}, {"uidata", {{"type", "globalnav"}}}});
}

void ClientUITest::TearDown() {
  // The root controller is cleared only when a shared session exists, so it is released before nav
  // drops its own reference.
  if (VTPrivateSession::hasSharedInstance()) VTPrivateSession::sharedInstance()->set_rootViewController(nullptr);
  nav = nullptr;
  VTPrivateSession::sharedInstance()->lockToOrientation(0);
  ThemeTest::TearDown();
}

// With no value, the sign-in key is removed, so the store reads as never signed in.
void ClientUITest::signedIn(std::optional<double> secondsAgo) {
  json& store = VTDataStore::sharedInstance()->dictionary();
  if (!secondsAgo) {
    store.erase(KVTDataStoreKeySignIn);
    return;
  }
  // Stores the current wall time shifted by REFERENCE_DATE_1970, less secondsAgo. For example, if
  // the shifted time is 1000 and secondsAgo is 30, the stored value is 970.
  store[KVTDataStoreKeySignIn] = platform::RunLoop::main().wallTime() - VTGlobalNavController::REFERENCE_DATE_1970 - *secondsAgo;
}

// Opens on the profiletab tab, with an optional launch URL. The nav view is added to the screen
// window because tap delivers touches through that window. settle then lets the first page load
// and lay out.
VTGlobalNavController* ClientUITest::open(const std::optional<std::string>& launch) {
  nav = VTGlobalNavController::initWithDefaultTabIdAndUrlString("profiletab", launch);
  VTPrivateSession::sharedInstance()->set_rootViewController(nav);
  screen().window().addSubview(nav->view());
  settle();
  return nav;
}

// Returns null when nothing is open or when the primary controller is not a generic table
// controller.
VTGenericTableViewController* ClientUITest::shown() const {
  return nav ? dynamic_cast<VTGenericTableViewController*>(nav->_primaryViewController()) : nullptr;
}

// Strips the fake server's base URL prefix, so base B plus "friends.vuid" reads as "friends.vuid";
// URLs outside that base come back whole.
std::string ClientUITest::name(const platform::URL& url) const {
  const std::string base = m_fake.baseURL();
  const std::string& text = url.absoluteString();
  return text.compare(0, base.size(), base) == 0 ? text.substr(base.size()) : text;
}

// Names follow the nav's URL stack order; the list is empty before open.
std::vector<std::string> ClientUITest::stack() const {
  std::vector<std::string> names;
  if (nav)
    for (const platform::URL& u : nav->_viewUrlStack()) names.push_back(name(u));
  return names;
}

// The step count rounds to the nearest 0.05 s tick: 0.5 gives 10 steps, and 0.12 gives 2.9, which
// truncates to 2. Pending work is drained before the first tick and after each one.
void ClientUITest::settle(double seconds) {
  const int steps = int(seconds / 0.05 + 0.5);
  runUntilIdle();
  for (int i = 0; i < steps; ++i) {
    advance(0.05);
    runUntilIdle();
  }
  advance(1e-6);
}

void ClientUITest::tap(float x, float y) {
  // Begin and end share touch id 7, so the window pairs them as one tap at the same point.
  screen().window().touchBegan(7, ui::Point(x, y));
  screen().window().touchEnded(7, ui::Point(x, y));
  advance(0.02);
}

// Requires a shown table controller, and uses section 0 only. The row's center is converted out of
// table coordinates before tapping, because tap works in window coordinates.
void ClientUITest::tapRow(int rowIndex) {
  const ui::Rect r = shown()->tableView()->rectForRowAtIndexPath(ui::IndexPath(0, rowIndex));
  const ui::Point p = shown()->tableView()->convertPointToView(ui::Point(r.midX(), r.midY()), nullptr);
  tap(p.x, p.y);
}

void ClientUITest::tapDialogButton(int button) {
  settle(0.5);  // the dialog grows into place
  // Portrait, not full screen: the dialog lies at 20, 20; its buttons at y 200.
  tap(button == 1 ? 20 + 20 + 50 : 20 + 160 + 50, 20 + 200 + 20);
  settle(0.5);  // it leaves, then its owner hears the button
}

}  // namespace zutest
