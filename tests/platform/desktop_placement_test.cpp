// Where the desktop's window goes: its turned size, the largest whole scale that fits the
// display's usable area, and its place inside that area. (The window itself, on a real
// display, is in tests/zu3d/framework/desktop_smoke_test.cpp.)

#include <platform/desktop.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::InterfaceOrientation;
using platform::desktop::PixelRect;
using platform::desktop::placeWindow;

TEST(DesktopPlacementTest, TheWindowIsTurnedScaledToFitAndPlacedInsideTheUsableArea) {
  const auto portrait = InterfaceOrientation::Portrait;
  const auto upsideDown = InterfaceOrientation::PortraitUpsideDown;
  const auto right = InterfaceOrientation::LandscapeRight;
  const auto left = InterfaceOrientation::LandscapeLeft;
  struct Case {
    const char* what;
    InterfaceOrientation orientation;
    PixelRect usable;
    int requested;
    PixelRect frame;
    int scale;
  };
  // Worked examples. Landscape turns to 480x320, and 1024/480 and 768/320 both give 2, so the
  // frame is 960x640 placed at ((1024-960)/2, (768-640)/2) = (32, 64). Portrait at 320x480 fits
  // only at 1 (768/480), giving (352, 144). When one pixel short, 959/480 gives 1, and (959-480)/2
  // = 239.5 is rounded down to 239. A requested scale that is too big keeps the frame's corner at
  // the area's origin, and any request above 16 is held to 16 (480*16 = 7680).
  const Case cases[] = {
      {"landscape, 1024x768", right, {0, 0, 1024, 768}, 0, {32, 64, 960, 640}, 2},
      {"landscape turned over", left, {0, 0, 1024, 768}, 0, {32, 64, 960, 640}, 2},
      {"landscape below a panel", right, {0, 28, 1024, 740}, 0, {32, 78, 960, 640}, 2},
      {"portrait, 1024x768", portrait, {0, 0, 1024, 768}, 0, {352, 144, 320, 480}, 1},
      {"portrait upside down", upsideDown, {0, 0, 1024, 768}, 0, {352, 144, 320, 480}, 1},
      {"portrait, a tall area", portrait, {0, 0, 1920, 1040}, 0, {640, 40, 640, 960}, 2},
      {"landscape, 1920x1040", right, {0, 0, 1920, 1040}, 0, {240, 40, 1440, 960}, 3},
      {"landscape, just fits at 2", right, {0, 0, 960, 640}, 0, {0, 0, 960, 640}, 2},
      {"landscape, one pixel short of 2", right, {0, 0, 959, 640}, 0, {239, 160, 480, 320}, 1},
      {"a second display to the right", right, {1920, 0, 1280, 1024}, 0, {2080, 192, 960, 640}, 2},
      {"a display above and left of the first", right, {-1280, -1024, 1280, 1024}, 0, {-1120, -832, 960, 640}, 2},
      {"scale asked for", right, {0, 0, 1024, 768}, 1, {272, 224, 480, 320}, 1},
      {"scale asked for, too big: the corner stays on the display", right, {0, 28, 1024, 740}, 3, {0, 28, 1440, 960}, 3},
      {"too big along one axis only", portrait, {0, 0, 1280, 800}, 2, {320, 0, 640, 960}, 2},
      {"an area smaller than the screen", portrait, {10, 20, 300, 200}, 0, {10, 20, 320, 480}, 1},
      {"no area known", right, {0, 0, 0, 0}, 0, {0, 0, 480, 320}, 1},
      {"scale asked for beyond 16", right, {0, 0, 1024, 768}, 1000, {0, 0, 7680, 5120}, 16},
  };
  // SCOPED_TRACE tags each failure with its case's label. A requested scale of 0 asks for the
  // largest scale that fits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::desktop::WindowPlacement placed = placeWindow(c.orientation, c.usable, c.requested);
    EXPECT_EQ(placed.scale, c.scale);
    EXPECT_EQ(placed.frame.x, c.frame.x);
    EXPECT_EQ(placed.frame.y, c.frame.y);
    EXPECT_EQ(placed.frame.width, c.frame.width);
    EXPECT_EQ(placed.frame.height, c.frame.height);
  }
}

}  // namespace
