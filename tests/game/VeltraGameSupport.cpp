/*
 * Builds the test theme from JSON skins and 4×4 solid-colour PNGs, writes and packs it into the
 * bundle, and sets the settings and folders the game under test reads. The VeltraGameTest fixture
 * uses these: SetUp prepares settings before any launch, launch writes the game data and theme and
 * only then starts the game, and TearDown finishes the game before the settings and theming are
 * dropped. Helpers probe the running script through eval and read the view's pixels back to locate
 * or count a theme colour.
 */
#include "VeltraGameSupport.h"

#include <support/ToolkitWriters.h>

#include <system/UI/Theming/VTTheming.h>

#include <framework/MyEAGLView.h>
#include <io/Settings.h>
#include <platform/folders.h>
#include <tools/Theme.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <cmath>
#include <cstdlib>

namespace gamecore {

using json = nlohmann::json;

namespace {

// Every picture is the same 4×4 size, so the colour alone tells them apart on screen.
std::string solidPng(std::uint32_t argb) { return zutest::solidPng(4, 4, argb); }

// The extra keys are copied after the six base keys, so an extra key with a base name such as "x"
// replaces the base value.
json item(const char* id, const char* type, float x, float y, float w, float h, json extra = json::object()) {
  json i = {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
  for (auto it = extra.begin(); it != extra.end(); ++it) i[it.key()] = it.value();
  return i;
}

// Pictures name their image under "themesrc", while buttons and tabs use "image".
json picture(const char* id, float x, float y, float w, float h, const char* image) {
  return item(id, "image", x, y, w, h, {{"themesrc", image}});
}

// The image argument is written into extra, so it overrides any "image" the caller put there.
json button(const char* id, float x, float y, float w, float h, const char* image, json extra = json::object()) {
  extra["image"] = image;
  return item(id, "button", x, y, w, h, extra);
}

json tab(const char* id, float x, float y, float w, float h, const char* href) {
  return item(id, "tab", x, y, w, h, {{"image", "images/tab.png"}, {"depressedimage", "images/tabon.png"}, {"href", href}});
}

json label(const char* id, float x, float y, float w, float h) {
  return item(id, "onelinetext", x, y, w, h, {{"size", 14}, {"color", "FFFFFF"}});
}

// Items keep the order given in the "items" array.
std::string skin(std::initializer_list<json> items) {
  json list = json::array();
  for (const json& i : items) list.push_back(i);
  return json{{"items", list}}.dump();
}

}  // namespace

// The landscape bar is 160 wide and 320 tall, with its tabs stacked one above the other. The same
// skin text serves both the globalnav and basicnav files of an orientation.
std::vector<std::pair<std::string, std::string>> testThemeFiles() {
  const json master = {{"tablebackgroundcolor", "102030"},
                       {"tableitemshaveseparator", 1},
                       {"tableitemseparatorcolor", "808080"},
                       {"tablegroupheaderheight", 22}};
  // The bars: back and close buttons over a bar picture, two tabs.
  const std::string landscapeBar =
      skin({picture("barbg", 0, 0, 160, 320, "images/bar.png"), button("backbutton", 0, 0, 80, 40, "images/back.png"),
            button("closebutton", 80, 0, 80, 40, "images/close.png"), tab("profiletab", 0, 80, 160, 60, "profile.vuid"),
            tab("leaderboardtab", 0, 140, 160, 60, "leaderboard.vuid")});
  // In portrait the bar is 320 wide, so the close button at x 240 and 80 wide ends at the bar's
  // right edge, and the two tabs sit side by side.
  const std::string portraitBar =
      skin({picture("barbg", 0, 0, 320, 160, "images/bar.png"), button("backbutton", 0, 0, 80, 40, "images/back.png"),
            button("closebutton", 240, 0, 80, 40, "images/close.png"), tab("profiletab", 0, 80, 160, 80, "profile.vuid"),
            tab("leaderboardtab", 160, 80, 160, 80, "leaderboard.vuid")});
  const std::string splashLandscape =
      skin({picture("background", 0, 0, 480, 320, "images/splash.png"), button("okbutton", 40, 220, 160, 60, "images/ok.png"),
            button("laterbutton", 280, 220, 160, 60, "images/no.png")});
  const std::string splashPortrait =
      skin({picture("background", 0, 0, 320, 480, "images/splash.png"), button("okbutton", 20, 380, 120, 60, "images/ok.png"),
            button("laterbutton", 180, 380, 120, 60, "images/no.png")});
  return {
      {"master.vtd", master.dump()},
      {"globalnav_landscape.vtd", landscapeBar},
      {"basicnav_landscape.vtd", landscapeBar},
      {"globalnav_portrait.vtd", portraitBar},
      {"basicnav_portrait.vtd", portraitBar},
      {"row.vtd", skin({picture("background", 0, 0, 320, 44, "images/row.png"), label("label", 10, 10, 300, 24)})},
      {"dialog_onebutton.vtd", skin({picture("background", 0, 0, 280, 280, "images/dialog.png"), label("title", 10, 10, 260, 24),
                                     button("button1", 20, 200, 100, 40, "images/yes.png")})},
      {"dialog_twobutton.vtd", skin({picture("background", 0, 0, 280, 280, "images/dialog.png"), label("title", 10, 10, 260, 24),
                                     button("button1", 20, 200, 100, 40, "images/yes.png"),
                                     button("button2", 160, 200, 100, 40, "images/no.png")})},
      {"dialog_splash.vtd", skin({picture("background", 0, 0, 280, 280, "images/splash.png"),
                                  button("okbutton", 20, 200, 100, 40, "images/ok.png")})},
      {"splash_landscape.vtd", splashLandscape},
      {"splash_portrait.vtd", splashPortrait},
      {"popup.vtd", skin({picture("background", 0, 0, 300, 50, "images/popup.png"), label("title", 10, 4, 280, 20),
                          label("body", 10, 26, 280, 20)})},
      {"images/bar.png", solidPng(BAR)},
      {"images/back.png", solidPng(BACK)},
      {"images/close.png", solidPng(CLOSE)},
      {"images/tab.png", solidPng(TAB)},
      {"images/tabon.png", solidPng(TAB_ON)},
      {"images/row.png", solidPng(ROW)},
      {"images/dialog.png", solidPng(DIALOG)},
      {"images/yes.png", solidPng(YES)},
      {"images/no.png", solidPng(NO)},
      {"images/splash.png", solidPng(SPLASH)},
      {"images/ok.png", solidPng(OK)},
      {"images/popup.png", solidPng(POPUP)},
  };
}

// Each file goes to folder/zarnok/<name>, and image names with "images/" land in that subfolder.
// The bundle folder is created before packing so that the archive has somewhere to go.
void writeTestTheme(const std::string& folder, const std::string& bundle,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& f : files) writeFile(folder + "/zarnok/" + f.first, f.second);
  std::filesystem::create_directories(bundle);
  tools::packTheme(folder + "/zarnok", bundle + "/zarnok_002.veltratheme", "zarnok");
}

// ---- The fixture -----------------------------------------------------------------------------

void prepareVeltraGame(const std::string& bundle, const std::string& documents, const char* appId, const char* appSecret) {
  // Pixels must not depend on the machine's GPU; no test reaches a sound device.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // A last argument of 0 keeps any value already set in the environment.
  setenv("ALSOFT_DRIVERS", "null", 0);
  io::Settings& settings = io::Settings::instance();
  // These are overrides in the shared Settings instance, so they last until forgetVeltraGame
  // clears it.
  settings.setOverride("content_key", CONTENT_KEY_HEX);
  settings.setOverride("save_key", SAVE_KEY_HEX);
  settings.setOverride("app_id", appId);
  settings.setOverride("app_secret", appSecret);
  platform::setBundlePath(bundle);
  platform::setDocumentsPath(documents);
}

// Undoes prepareVeltraGame except for the documents path, which stays as set.
void forgetVeltraGame() {
  VTTheming::releaseSharedInstance();
  io::Settings::instance().clear();
  platform::setBundlePath(platform::executableFolder());
}

// The base SetUp runs first so that m_folder exists before its path is used. The frame hook adds
// each frame's seconds to m_time.
void VeltraGameTest::SetUp() {
  VeltraTest::SetUp();
  prepareVeltraGame(bundleDir(), m_folder.path(), APP_ID, APP_SECRET);
  m_game.setBeforeFrame([this](double seconds) { m_time += seconds; });
}

// The game finishes while theming and settings still exist, and only then are they released.
void VeltraGameTest::TearDown() {
  m_game.finish();
  forgetVeltraGame();
  VeltraTest::TearDown();
}

// extra is appended after the base script, so it can redefine functions the base defines, for
// example onUpdate, which would stop frameCount from counting.
void VeltraGameTest::launch(const std::string& extra, bool writeTheme) {
  DataSet data = minimalGame(R"(
frameCount = 0
deactivatedCalls = 0
function onUpdate() frameCount = frameCount + 1 end
function startUpAssets()
  _G.res.createAudioOutput(2, 16, 44100)
  _G.res.startAudioOutput()
  _G.res.createAudio("audio/beep.wav", "beep")
  setBGColor(32, 64, 96)
end
function veltraUiDeactivated()
  deactivatedCalls = deactivatedCalls + 1
  if onDeactivated then onDeactivated() end
end
)" + extra);
  // The clip that startUpAssets loads must exist before the data set is written under
  // bundle/data_iphone.
  data.files["audio/beep.wav"] = wavFile(4410);
  data.write(bundleDir() + "/data_iphone");
  // The theme is packed before launch so the archive is already in the bundle when the game
  // starts.
  if (writeTheme) writeTestTheme(m_folder / "theme", bundleDir(), testThemeFiles());
  m_game.launch();
}

// atoi gives 0 for text that is not a number, such as "nil" before the script ran.
int VeltraGameTest::updates() { return std::atoi(eval("frameCount").c_str()); }

bool VeltraGameTest::playing() {
  // Only a result of exactly "-1" counts as a refusal. The clip is stopped right away so the probe
  // leaves nothing playing.
  const bool refused = eval("_G.res.playAudio('beep', 1, false, 0)") == "-1";
  run("_G.res.stopAllAudio()");
  return !refused;
}

std::vector<std::uint8_t> VeltraGameTest::pixels() {
  // 320 × 480 pixels at 4 bytes each give 614400 bytes, in RGBA order.
  std::vector<std::uint8_t> rgba(320 * 480 * 4);
  m_controller.contentView()->view().readPixels(0, 0, 320, 480, rgba.data());
  return rgba;
}

namespace {

// RGB565 keeps 5 or 6 bits of a channel.
bool near(const std::uint8_t* p, std::uint32_t argb) {
  // Alpha is ignored, and each channel may differ by up to 8. For example, CLOSE gives r 255, g 0,
  // b 0, so a read-back of (250, 4, 0) matches.
  const int r = int((argb >> 16) & 255), g = int((argb >> 8) & 255), b = int(argb & 255);
  return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

}  // namespace

ui::Rect VeltraGameTest::find(std::uint32_t argb) {
  const std::vector<std::uint8_t> px = pixels();
  // The minima start past the screen and maxX starts at -1, so a maxX still below 0 later means no
  // pixel matched.
  int minX = 320, minY = 480, maxX = -1, maxY = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) {
      if (!near(&px[(size_t(y) * 320 + size_t(x)) * 4], argb)) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  if (maxX < 0) return ui::Rect();
  // Width and height include both ends. Matches from x 240 to 319 and y 0 to 39 give Rect(240, 0,
  // 80, 40).
  return ui::Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
}

int VeltraGameTest::count(std::uint32_t argb) {
  const std::vector<std::uint8_t> px = pixels();
  int n = 0;
  // Steps one pixel (4 bytes) at a time, and each match adds the bool as 1.
  for (size_t i = 0; i < px.size(); i += 4) n += near(&px[i], argb);
  return n;
}

}  // namespace gamecore
