// The window host: the window drawn over the game's frames, and, while the game's frames
// are held, frames of its own over the game's last picture, in both screen orientations.

#include <support/UiScreen.h>

#include <ui/View.h>
#include <ui/WindowHost.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using zutest::Rgba;

// The game's picture: a red screen with a green square drawn in the context's own
// (possibly landscape) pixels.
void drawGame(gr::Context& context) {
  context.clear(0xFFFF0000, true, false, false);
  gr::RenderState2D& state = context.getRenderState2D();
  state = gr::RenderState2D();
  context.fillRect2D(0xFF00FF00, 10, 10, 40, 40);
}

class WindowHostTest : public ::testing::TestWithParam<gr::Context::OrientationType> {};

TEST_P(WindowHostTest, FramesAloneShowTheGamesLastPictureUnderTheWindow) {
  zutest::UiScreen screen(GetParam());
  ui::WindowHost host(&screen.context());
  EXPECT_EQ(host.window().bounds(), ui::Rect(0, 0, 320, 480));

  // The game's last frame before its frames are held.
  drawGame(screen.context());
  screen.context().present();
  const std::vector<Rgba> game = screen.gl().pixels(0, 0, 320, 480);
  host.framesHeld();
  drawGame(screen.context());
  host.drawFrame();  // keeps the picture, then draws the (empty) window over it
  screen.context().present();
  ASSERT_NE(host.keptPicture(), nullptr);

  // A half-dark view over the left half of the window, then frames alone: the picture
  // shows through, and frames do not pile up on each other.
  lang::Ptr<ui::View> shade = new ui::View(ui::Rect(0, 0, 160, 480));
  shade->setBackgroundColor(ui::Color(0, 0, 0, 0.5f));
  host.window().addSubview(shade);
  for (int i = 0; i < 3; ++i) host.frameAlone(&screen.context());
  const std::vector<Rgba> alone = screen.gl().pixels(0, 0, 320, 480);
  const int tol = screen.gl().tolerance() + 8;
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 160; x < 320; ++x) {
      const Rgba a = game[size_t(y) * 320 + size_t(x)], b = alone[size_t(y) * 320 + size_t(x)];
      differing += std::abs(a.r - b.r) > tol || std::abs(a.g - b.g) > tol || std::abs(a.b - b.b) > tol;
    }
  EXPECT_EQ(differing, 0);
  for (int y = 0; y < 480; y += 40)
    for (int x = 0; x < 160; x += 40) {
      const Rgba a = game[size_t(y) * 320 + size_t(x)], b = alone[size_t(y) * 320 + size_t(x)];
      EXPECT_NEAR(b.r, a.r / 2, tol) << x << "," << y;
      EXPECT_NEAR(b.g, a.g / 2, tol) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, WindowHostTest,
                         ::testing::Values(gr::Context::ORIENTATION_PORTRAIT, gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT,
                                           gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT));

TEST(WindowHostTouchTest, TheWindowKeepsTheTouchesItsViewsTake) {
  zutest::UiScreen screen;
  ui::WindowHost host(&screen.context());
  host.window().addSubview(lang::Ptr<ui::View>(new ui::View(ui::Rect(0, 0, 100, 100))));
  EXPECT_TRUE(host.touchBegan(1, 50, 50));
  EXPECT_FALSE(host.touchBegan(2, 200, 200));  // nothing there: the game's
  EXPECT_TRUE(host.touchMoved(1, 150, 150));   // it stays the window's wherever it goes
  EXPECT_FALSE(host.touchMoved(2, 50, 50));
  EXPECT_TRUE(host.touchEnded(1, 150, 150));
  EXPECT_FALSE(host.touchEnded(1, 150, 150));
  EXPECT_FALSE(host.touchCancelled(2, 50, 50));
  int escapes = 0;
  host.escapePressed();
  host.setEscapeHandler([&] { ++escapes; });
  host.escapePressed();
  EXPECT_EQ(escapes, 1);
}

}  // namespace
