// The drawing tests' fixture: the game started over the minimal data set, its screen
// turned to portrait so that screen pixels are the read-back's pixels, sprite sheets
// written into the data folder and loaded through "res", and the vertices of the last
// batch read back from the context's dynamic primitive.
//
//   DrawTest: start("extra main-script text"); sheet("world", {...}, image);
//   runScript("drawGameNative()"); flush(); screen().pixelIs(x, y, RED);
#ifndef TESTS_GAME_DRAWTESTSUPPORT_H
#define TESTS_GAME_DRAWTESTSUPPORT_H

#include "GameTestSupport.h"

#include "support/ToolkitWriters.h"

#include <gr/Primitive.h>
#include <math/float4.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drawtest {

const std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF,
                    BLACK = 0xFF000000, YELLOW = 0xFFFFFF00, CYAN = 0xFF00FFFF, MAGENTA = 0xFFFF00FF;

/// width x height pixels of one colour with the rectangle (x, y, w, h) in another.
zutest::ImageFile withRect(int width, int height, std::uint32_t ground, int x, int y, int w, int h,
                           std::uint32_t color);
/// An image of vertical bands of the given width, the colours in turn from the left.
zutest::ImageFile bands(int width, int height, int band, const std::vector<std::uint32_t>& colors);

/// The vertex positions and both texture-coordinate sets that the context's dynamic
/// primitive of the type and format holds from its first vertex to the end of its
/// vertex range: what the last batch of that format drew.
struct Captured {
  std::vector<math::float4> positions;
  std::vector<math::float4> texcoords0;
  std::vector<math::float4> texcoords1;
};
Captured capture(gr::Context& context, gr::Primitive::PrimType type, const gr::VertexFormat& format);
/// The 2D batcher's format for images: positions and one texture-coordinate set.
gr::VertexFormat imageBatchFormat();

class DrawTest : public gamecore::GameTest {
 protected:
  /// Starts the game over minimalGame(extra) and turns the screen to portrait
  /// (320 x 480).
  GameApp& startGame(const std::string& extra = "");
  /// Writes images/<name>.sheet with its image <name>.png into the data folder and
  /// loads it through res, which registers it as name.
  void sheet(const std::string& name, const zutest::SheetFile& sheet, const zutest::ImageFile& image);
  /// The context in portrait.
  gr::EGL_Context& ctx();
  /// Clears the screen to the colour (and draws what was pending).
  void clearTo(std::uint32_t argb);
  /// Draws what the 2D batcher holds.
  void flush();
};

}  // namespace drawtest

#endif
