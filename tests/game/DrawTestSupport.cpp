/*
 * Builds the drawing tests' images, reads back the vertices of the context's dynamic primitive,
 * and implements DrawTest's helpers over GameTest's start, data folder and script runner. Images
 * are ARGB arrays filled row by row at index j * width + i. A sheet is written beside its PNG and
 * then loaded by a script call through game(), so sheet() needs a game that start() has already
 * made.
 */
#include "DrawTestSupport.h"

#include <gr/ContextObject.h>
#include <gr/ogles/EGL_RenderBatcher.h>

#include <filesystem>

namespace drawtest {

zutest::ImageFile withRect(int width, int height, std::uint32_t ground, int x, int y, int w, int h,
                           std::uint32_t color) {
  zutest::ImageFile image = zutest::solidImage(width, height, ground);
  // The loops stop at the image's width and height, so a rectangle running past the right or
  // bottom edge is cut there: width 4, x 2 and w 5 fill only columns 2 and 3.
  for (int j = y; j < y + h && j < height; ++j)
    for (int i = x; i < x + w && i < width; ++i) image.argb[std::size_t(j * width + i)] = color;
  return image;
}

zutest::ImageFile bands(int width, int height, int band, const std::vector<std::uint32_t>& colors) {
  zutest::ImageFile image = zutest::solidImage(width, height, 0);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) image.argb[std::size_t(j * width + i)] = colors[std::size_t(i / band) % colors.size()];
  return image;
}

Captured capture(gr::Context& context, gr::Primitive::PrimType type, const gr::VertexFormat& format) {
  Captured c;
  // The primitive is fetched with zero counts only to read what it already holds; its vertex range
  // end is the number of vertices the last batch of that format left, counted from vertex 0.
  gr::Primitive* p = context.getDynamicPrimitive(type, format, 0, 0);
  const int begin = 0, end = p->vertexRangeEnd();
  const int n = end - begin;
  // An empty or negative range gives empty vectors, not a read of zero vertices.
  if (n <= 0) return c;
  c.positions.resize(std::size_t(n));
  c.texcoords0.resize(std::size_t(n));
  c.texcoords1.resize(std::size_t(n));
  p->getVertexPositions(begin, c.positions.data(), n);
  p->getVertexTextureCoordinates(0, begin, c.texcoords0.data(), n);
  p->getVertexTextureCoordinates(1, begin, c.texcoords1.data(), n);
  return c;
}

gr::VertexFormat imageBatchFormat() {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::FLOAT3);
  format.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  return format;
}

GameApp& DrawTest::startGame(const std::string& extra) {
  GameApp& app = start(gamecore::minimalGame(extra));
  // start() opens the context in landscape, so the turn to portrait must come after it.
  context().setOrientation(gr::Context::ORIENTATION_PORTRAIT);
  return app;
}

void DrawTest::sheet(const std::string& name, const zutest::SheetFile& sheet, const zutest::ImageFile& image) {
  std::filesystem::create_directories(dataDir() + "/images");
  zutest::SheetFile file = sheet;
  // The copy's image name is replaced, so the sheet always names <name>.png whatever the caller
  // set.
  file.image = name + ".png";
  zutest::writeSheet(dataDir() + "/images/" + name + ".sheet", file, image);
  runScript("_G.res.createSpriteSheet('images/" + name + ".sheet')");
}

gr::EGL_Context& DrawTest::ctx() { return context(); }

void DrawTest::clearTo(std::uint32_t argb) { context().clear(argb, true, false, false); }

void DrawTest::flush() { context().getBatcher().flush(); }

}  // namespace drawtest
