// A script loads a sheet, a font and its texts through "res" from a data folder laid out
// like the game's, and draws sprites and a localised string on the headless screen;
// the pixels are read back.
#include "GameTestSupport.h"

#include "zu3d/gr/GrTestSupport.h"
#include "zu3d/lua/LuaTestSupport.h"

#include <game/LuaResources.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF,
                    BLACK = 0xFF000000;

// width x height pixels, the left half in one colour and the right half in another.
zutest::ImageFile halves(int width, int height, std::uint32_t left, std::uint32_t right) {
  zutest::ImageFile image = zutest::solidImage(width, height, left);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) image.argb[std::size_t(y * width + x)] = right;
  return image;
}

class LuaResourcesPixelsTest : public grtest::ContextTest {
 protected:
  TempFolder dir;
};

TEST_F(LuaResourcesPixelsTest, AScriptDrawsSpritesAndALocalisedString) {
  for (const char* folder : {"images", "fonts", "localization"}) std::filesystem::create_directory(dir / folder);
  zutest::writeSheet(dir / "images/menu.sheet", {"menu.png", {{"red", 0, 0, 8, 8, 4, 4}, {"green", 8, 0, 8, 8, 0, 0}}},
                     halves(16, 8, RED, GREEN));
  zutest::FontFile font;
  font.image = "glyphs.png";
  font.glyphs = {{'A', 0, 0, 8, 8, 8}, {'B', 8, 0, 8, 8, 8}};
  zutest::writeFont(dir / "fonts/menu.font", font, halves(16, 8, BLUE, WHITE));
  zutest::LocalisationFile texts;
  texts.languages = {"en_EN", "fi_FI"};
  texts.ids = {"title"};
  texts.texts = {{"AB"}, {"BA"}};
  zutest::writeLocalisation(dir / "localization/texts.loc", texts);

  gr::EGL_Context& c = context();
  lua::LuaState state;
  game::LuaResources res(&state, &c);
  res.setPath(gametest::str(dir.path()));
  c.clear(BLACK, true, false, false);

  luatest::run(state,
               "res.createSpriteSheet('images/menu.sheet')\n"
               "res.createBitmapFont('fonts/menu.font')\n"
               "res.useFont('menu')\n"
               "res.createTextGroupSet('localization/texts.loc')\n"
               "res.loadLocale('texts', 'en_EN')\n"
               "res.drawSprite('', 'red', 100, 100)\n"                   // pivot (4, 4) at the point
               "res.drawSprite('menu', 'green', 50, 60, 'TOP', 'LEFT')\n"
               "res.drawString('texts', 'title', 200, 300, 'HCENTER')\n"  // 16 wide, top at y
               "res.loadLocale('texts', 'fi_FI')\n"
               "res.useLocale('fi_FI')\n"
               "res.drawString('texts', 'title', 200, 400, 'BASELINE', 'RIGHT')\n");
  c.getBatcher().flush();

  EXPECT_TRUE(screen().regionIs(96, 96, 8, 8, RED));
  EXPECT_TRUE(screen().regionIs(50, 60, 8, 8, GREEN));
  EXPECT_TRUE(screen().regionIs(192, 300, 8, 8, BLUE));
  EXPECT_TRUE(screen().regionIs(200, 300, 8, 8, WHITE));
  EXPECT_TRUE(screen().regionIs(184, 392, 8, 8, WHITE));  // "BA" ends at x, its baseline on y
  EXPECT_TRUE(screen().regionIs(192, 392, 8, 8, BLUE));
  const int around[][2] = {{95, 100}, {104, 100}, {100, 95}, {100, 104}, {49, 64}, {58, 64}, {191, 304},
                           {208, 304}, {200, 299}, {200, 308}, {183, 396}, {200, 396}, {190, 400}};
  for (const auto& p : around) EXPECT_TRUE(screen().pixelIs(p[0], p[1], BLACK)) << p[0] << ", " << p[1];
}

}  // namespace
