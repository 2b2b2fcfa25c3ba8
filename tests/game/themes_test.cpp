// Themes: setTheme's strict reading (a theme applies whole or not at all), the
// background colour, background layers tiled and scrolled at two camera positions and
// by their factor and scale, the ground rectangle and the foreground layers, and
// layers that would never end.
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace drawtest;

namespace {

const std::uint32_t GROUND = 0xFF808000;

class ThemesTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    startGame();
    // "hill": 40 x 20, red then green halves, pivot at its bottom-left corner. "front":
    // 40 x 100 blue with its pivot 80 below its top (the Part's 100-high example).
    sheet("scenery", {"", {{"hill", 0, 0, 40, 20, 0, 20}, {"front", 40, 0, 40, 100, 0, 80}}},
          bands(80, 100, 20, {RED, GREEN, BLUE, BLUE}));
  }
  // A theme with the colours and layer lists given as Lua text.
  void theme(const std::string& bg, const std::string& fg = "{}", const std::string& color = "{r = 10, g = 20, b = 30}") {
    runScript("blockTable = {themes = {t = {color = " + color +
              ", groundColor = {r = 128, g = 128, b = 0}, bgLayers = " + bg + ", fgLayers = " + fg +
              "}}} setTheme('t')");
  }
  void draw(const std::string& code) {
    clearTo(BLACK);
    runScript(code);
    flush();
  }
  // The colour of each 10-pixel column from x = 0 along the row y, as letters.
  std::string row(int y, int columns = 8) {
    std::string s;
    for (int i = 0; i < columns; ++i) {
      const int x = 10 * i + 5;
      s += screen().pixelIs(x, y, RED) ? 'R' : screen().pixelIs(x, y, GREEN) ? 'G' : screen().pixelIs(x, y, BLACK) ? '.' : '?';
    }
    return s;
  }
};

TEST_F(ThemesTest, BackgroundLayersRepeatAcrossTheScreenAndScrollByTheirFactor) {
  const struct {
    const char* layer;
    float cameraX;
    const char* expected;  // 10-pixel columns from the left, at y = 40
  } cases[] = {
      {"{'scenery', 'hill'}", 0, "RRGGRRGG"},
      {"{'scenery', 'hill'}", 10, "RGGRRGGR"},          // moved with the camera
      {"{'scenery', 'hill'}", -10, "GRRGGRRG"},
      {"{'scenery', 'hill', 0.5}", 20, "RGGRRGGR"},     // half the camera's movement
      {"{'scenery', 'hill', 0}", 30, "RRGGRRGG"},       // does not move
      {"{'scenery', 'hill', '0.5'}", 10, "RGGRRGGR"},   // not a number: factor 1
      {"{'scenery', 'hill', 1, 2}", 10, "RRRGGGGR"},    // twice as large, 80-pixel period
  };
  for (const auto& k : cases) {
    theme("{" + std::string(k.layer) + "}");
    draw("setTopLeft(" + std::to_string(k.cameraX) + ", -50) drawBackgroundNative()");
    EXPECT_EQ(row(40), k.expected) << k.layer << " at " << k.cameraX;
  }
  // The layer's pivot sits on the line y = 0 of its space: with the camera 50 above
  // it, the 20-high layer covers screen rows 30 to 49 at scale 1.
  theme("{{'scenery', 'hill'}}");
  draw("setTopLeft(0, -50) drawBackgroundNative()");
  EXPECT_EQ(row(31), "RRGGRRGG");
  EXPECT_EQ(row(48), "RRGGRRGG");
  EXPECT_EQ(row(28), "........");
  EXPECT_EQ(row(51), "........");
  EXPECT_TRUE(screen().pixelIs(315, 40, GREEN));  // all the way across
}

TEST_F(ThemesTest, TheBackgroundColourComesFromTheThemeClamped) {
  theme("{}", "{}", "{r = 300, g = 0, b = 0}");
  runScript("drawBackgroundNative()");
  EXPECT_EQ(game().getBGColor(), 0x00FF0000u);
  theme("{}", "{}", "{r = 12.7, g = -4, b = 0/0}");
  runScript("drawBackgroundNative()");
  EXPECT_EQ(game().getBGColor(), 0x000C0000u);
}

TEST_F(ThemesTest, TheGroundStartsWhereTheFirstForegroundSpriteEnds) {
  // No foreground layer: the ground starts at trunc(-topLeftY * worldScale).
  theme("{}");
  draw("setTopLeft(0, -100) drawForegroundNative()");
  EXPECT_TRUE(screen().pixelIs(10, 99, BLACK));
  EXPECT_TRUE(screen().regionIs(0, 100, 320, 380, GROUND));

  // A sprite 100 high with its pivot 80 below its top edge, scaled by 1.5: the ground
  // starts at trunc((30 - topLeftY) * worldScale) = 130, the sprite ends there too.
  theme("{}", "{{'scenery', 'front'}}");
  draw("setTopLeft(0, -100) drawForegroundNative()");
  EXPECT_TRUE(screen().pixelIs(10, 127, BLUE));
  EXPECT_TRUE(screen().pixelIs(10, 132, GROUND));
  EXPECT_TRUE(screen().pixelIs(10, 479, GROUND));
  EXPECT_TRUE(screen().pixelIs(10, 2, BLUE));       // 150 high: from -20 to 130
  EXPECT_TRUE(screen().pixelIs(315, 100, BLUE));    // tiled every 60 pixels across
  // The world scale scales both.
  draw("setTopLeft(0, -100) setWorldScale(2) drawForegroundNative()");
  EXPECT_TRUE(screen().pixelIs(10, 257, BLUE));
  EXPECT_TRUE(screen().pixelIs(10, 262, GROUND));
}

TEST_F(ThemesTest, AThemeThatFailsToReadLeavesTheOldOneWhole) {
  theme("{{'scenery', 'hill'}}");
  const struct {
    const char* theme;
    const char* message;
  } cases[] = {
      {"", "Tried to get value t from table, but type was NIL instead of TABLE"},
      {"{color = {r = 1, g = 2, b = 3}}", "Tried to get value groundColor from table, but type was NIL instead of TABLE"},
      {"{color = {r = 1, g = 2}, groundColor = {r = 1, g = 2, b = 3}}",
       "Tried to get value b from table, but type was NIL instead of NUMBER"},
      {"{color = {r = 1, g = 2, b = 3}, groundColor = {r = 1, g = 2, b = 3}, bgLayers = {{'scenery', 7}}, fgLayers = {}}",
       "Tried to get value 2 from table, but type was NUMBER instead of STRING"},
      {"{color = {r = 1, g = 2, b = 3}, groundColor = {r = 1, g = 2, b = 3}, bgLayers = {}}",
       "Tried to get value fgLayers from table, but type was NIL instead of TABLE"},
  };
  for (const auto& k : cases) {
    const std::string entry = *k.theme ? std::string("t = ") + k.theme : std::string();
    runScript("blockTable = {themes = {" + entry + "}}");
    const std::string error = scriptError("setTheme('t')");
    EXPECT_NE(error.find(k.message), std::string::npos) << k.theme << ": " << error;
    draw("setTopLeft(0, -50) drawBackgroundNative()");
    EXPECT_EQ(row(40), "RRGGRRGG") << k.theme;
    EXPECT_EQ(game().getBGColor(), 0x000A141Eu) << k.theme;
  }
  runScript("blockTable = nil");
  EXPECT_NE(scriptError("setTheme('t')").find("Tried to get value blockTable from table"), std::string::npos);
  // Layers end at the first entry that is not a table.
  theme("{{'scenery', 'hill'}, 5, {'scenery', 'front'}}");
  draw("setTopLeft(0, -200) drawBackgroundNative()");
  EXPECT_TRUE(screen().pixelIs(5, 190, RED));
  EXPECT_TRUE(screen().pixelIs(5, 150, BLACK));  // "front" would reach up to 120
}

TEST_F(ThemesTest, LayersThatWouldNeverEndAreLeftOut) {
  // Each of these would loop without end or draw mirrored: none is drawn, and the
  // missing sprite has no width.
  const char* layers[] = {"{'scenery', 'hill', 1, 0}",  "{'scenery', 'hill', 1, -1}", "{'scenery', 'hill', 1, 0/0}",
                          "{'scenery', 'hill', 1, 1/0}", "{'scenery', 'nosuchsprite'}", "{'nosheet', 'hill'}"};
  for (const char* layer : layers) {
    theme(std::string("{") + layer + "}");
    draw("setTopLeft(0, -50) drawBackgroundNative()");
    EXPECT_TRUE(screen().regionIs(0, 0, 320, 480, BLACK)) << layer;
  }
  // Without a positive world scale no layer is drawn; the ground then starts at the
  // top and covers the screen.
  theme("{{'scenery', 'hill'}}", "{{'scenery', 'front'}}");
  for (const char* scale : {"0", "-1", "0/0"}) {
    draw(std::string("setTopLeft(0, -50) setWorldScale(") + scale + ") drawBackgroundNative() drawForegroundNative()");
    EXPECT_TRUE(screen().regionIs(0, 0, 320, 480, GROUND)) << scale;
  }
  // A tiny scale draws a bounded number of copies.
  draw("setTopLeft(0, -50) setWorldScale(1e-30) drawBackgroundNative() drawForegroundNative()");
  draw("setTopLeft(0/0, 0/0) setWorldScale(1) drawBackgroundNative() drawForegroundNative()");
}

TEST_F(ThemesTest, BeforeAnyThemeOnlyTheColourAndTheGroundAreDrawn) {
  clearTo(WHITE);
  runScript("setTopLeft(0, -100) drawBackgroundNative() drawForegroundNative()");
  flush();
  EXPECT_EQ(game().getBGColor(), 0x00000000u);  // the theme colours start black
  EXPECT_TRUE(screen().regionIs(0, 0, 320, 100, WHITE));
  EXPECT_TRUE(screen().regionIs(0, 100, 320, 380, BLACK));
}

}  // namespace
