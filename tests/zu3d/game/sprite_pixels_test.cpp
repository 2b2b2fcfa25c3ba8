// Sprites of a sheet read from its file, drawn on the headless screen with pivots and
// anchors, and checked pixel by pixel.
#include "GameTestSupport.h"

#include "zu3d/gr/GrTestSupport.h"

#include <game/SpriteSheet.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

using game::Anchor;
using game::SpriteSheet;

namespace {

// The colours are ARGB words with full alpha.
const std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF,
                    BLACK = 0xFF000000;

// A 16 x 16 image of four 8 x 8 quarters: red, green / blue, white.
zutest::ImageFile quarters() {
  zutest::ImageFile image = zutest::solidImage(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.argb[std::size_t(y * 16 + x)] = y < 8 ? (x < 8 ? RED : GREEN) : (x < 8 ? BLUE : WHITE);
  return image;
}

// The base fixture supplies a real context and a screen whose pixels can be read.
class SpritePixelsTest : public grtest::ContextTest {
 protected:
  TempFolder dir;
};

TEST_F(SpritePixelsTest, PivotsAndAnchorsPlaceTheSpritesOnScreen) {
  zutest::writeSheet(dir / "q.sheet",
                     {"q.png",
                      {{"red", 0, 0, 8, 8, 4, 4},
                       {"green", 8, 0, 8, 8, 0, 0},
                       {"blue", 0, 8, 8, 8, 8, 8},
                       {"white", 8, 8, 8, 8, 2, 6}}},
                     quarters());
  gr::EGL_Context& c = context();
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(&c, gametest::str(dir / "q.sheet"));
  // A black background lets the pixels outside the sprites be checked.
  c.clear(BLACK, true, false, false);

  ASSERT_TRUE(sheet->drawSprite(&c, lang::String("red"), 100, 100, Anchor(Anchor::VPIVOT, Anchor::HPIVOT)));
  ASSERT_TRUE(sheet->drawSprite(&c, lang::String("green"), 50, 50, Anchor(Anchor::VCENTER, Anchor::HCENTER)));
  ASSERT_TRUE(sheet->drawSprite(&c, lang::String("blue"), 200, 300, Anchor(Anchor::BOTTOM, Anchor::RIGHT)));
  ASSERT_TRUE(sheet->drawSprite(&c, lang::String("white"), 20, 400, Anchor(Anchor::VPIVOT, Anchor::HPIVOT)));
  // Draws are batched, so they must be flushed before the pixels are read.
  c.getBatcher().flush();

  struct Placed {
    int x, y;
    std::uint32_t color;
  };
  // The corners work out as follows. Red with pivot (4, 4) at (100, 100) gives (96, 96). Green
  // centred at (50, 50) gives (46, 46). Blue bottom-right at (200, 300) gives (192, 292). White
  // with pivot (2, 6) at (20, 400) gives (18, 394).
  const Placed placed[] = {{96, 96, RED}, {46, 46, GREEN}, {192, 292, BLUE}, {18, 394, WHITE}};
  for (const Placed& p : placed) {
    EXPECT_TRUE(screen().regionIs(p.x, p.y, 8, 8, p.color)) << p.x << ", " << p.y;
    // One pixel outside on each side is still the background.
    EXPECT_TRUE(screen().pixelIs(p.x - 1, p.y + 4, BLACK));
    EXPECT_TRUE(screen().pixelIs(p.x + 8, p.y + 4, BLACK));
    EXPECT_TRUE(screen().pixelIs(p.x + 4, p.y - 1, BLACK));
    EXPECT_TRUE(screen().pixelIs(p.x + 4, p.y + 8, BLACK));
  }
}

TEST_F(SpritePixelsTest, TheRenderStateMovesSpritesAndTheTopLeftAnchorKeepsThePosition) {
  zutest::writeSheet(dir / "q.sheet", {"q.png", {{"all", 0, 0, 16, 16, 5, 5}}}, quarters());
  gr::EGL_Context& c = context();
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(&c, gametest::str(dir / "q.sheet"));
  c.clear(BLACK, true, false, false);

  gr::RenderState2D& state = c.getRenderState2D();
  // The translation is added to the draw position, and the top-left anchor ignores the pivot (5,
  // 5).
  state.translation = math::float2(10, 20);
  sheet->getSprite("all")->draw(&c, 100, 200, Anchor(Anchor::TOP, Anchor::LEFT));
  c.getBatcher().flush();
  state = gr::RenderState2D();

  // Top-left corner at (110, 220): the quarters appear in place.
  EXPECT_TRUE(screen().regionIs(110, 220, 8, 8, RED));
  EXPECT_TRUE(screen().regionIs(118, 220, 8, 8, GREEN));
  EXPECT_TRUE(screen().regionIs(110, 228, 8, 8, BLUE));
  EXPECT_TRUE(screen().regionIs(118, 228, 8, 8, WHITE));
  // Columns 109 and 126 lie just outside the sprite's columns 110 to 125.
  EXPECT_TRUE(screen().pixelIs(109, 225, BLACK));
  EXPECT_TRUE(screen().pixelIs(126, 225, BLACK));
}

}  // namespace
