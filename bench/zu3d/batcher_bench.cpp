// The 2D path on the headless GL screen (320x480 RGB565, Mesa's software rasteriser):
// sprites drawn through gr::EGL_Image::draw with one image and with two images in turn,
// timed on the batcher's side alone and as whole frames up to the finished picture;
// and loading a 1024x1024 PNG into a texture.

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

#include <platform/gl.h>

#include <support/ImageWriters.h>
#include <support/TempFolder.h>

#include <png.h>

#include "BenchScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchscreen::Screen;

// A 256x256 sprite sheet with alpha, as the game's sheets are.
lang::Ptr<gr::Image> sheet(gr::EGL_Context& c, std::uint32_t tint) {
  lang::Ptr<gr::Image> image(c.createImage(256, 256, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr));
  std::vector<std::uint32_t> pixels(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) pixels[size_t(i)] = ((i / 256 + i % 256) % 32 < 16) ? tint : 0x80000000;
  image->blt(0, 0, pixels.data(), 256 * 4, 0, 256, 256, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr,
             gr::SurfaceFormat());
  return image;
}

// Positions of the sprites, spread over the 480x320 landscape screen.
std::vector<float> positions(int count) {
  std::vector<float> xy;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 2 * count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    xy.push_back(float(seed >> 16) / 65536.f * (i % 2 ? 300.f : 460.f) - 10.f);
  }
  return xy;
}

// count sprites of 24x24 from the sheets, in turn from each of them.
void drawSprites(gr::EGL_Context& c, const std::vector<gr::Image*>& images, const std::vector<float>& xy,
                 int count) {
  const size_t n = images.size();
  for (int i = 0; i < count; ++i)
    images[size_t(i) % n]->draw(&c, xy[2 * size_t(i)], xy[2 * size_t(i) + 1], (i % 8) * 32, (i / 8 % 8) * 32, 24, 24);
}

// The batcher's side: placing and queueing the sprites, then drawing the batches
// without waiting for the rasteriser. With noDraw, glDrawArrays does nothing, which
// leaves the batcher's own work and the GL state calls of each batch.
void GL_APIENTRY skipDraw(GLenum, GLint, GLsizei) {}

void spritesBatcher(benchmark::State& state, int sheets, bool noDraw = false) {
  Screen screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  gr::EGL_Context& c = *screen.context;
  std::vector<lang::Ptr<gr::Image>> owned;
  std::vector<gr::Image*> images;
  for (int i = 0; i < sheets; ++i) {
    owned.push_back(sheet(c, i ? 0xFF20C040 : 0xFFC04020));
    images.push_back(owned.back());
  }
  const int count = int(state.range(0));
  const std::vector<float> xy = positions(count);
  const auto drawArrays = platform::gl.glDrawArrays;
  if (noDraw) platform::gl.glDrawArrays = &skipDraw;
  double queueSeconds = 0, flushSeconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    drawSprites(c, images, xy, count);
    const auto t1 = std::chrono::steady_clock::now();
    c.getBatcher().flush();
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    queueSeconds += std::chrono::duration<double>(t1 - t0).count();
    flushSeconds += std::chrono::duration<double>(t2 - t1).count();
    // The rasteriser's work is left out: it finishes outside the timing.
    platform::gl.glFinish();
    c.statistics().reset();
  }
  platform::gl.glDrawArrays = drawArrays;
  const double sprites = double(state.iterations()) * count;
  state.counters["ns_per_sprite"] = (queueSeconds + flushSeconds) * 1e9 / sprites;
  state.counters["queue_ns_per_sprite"] = queueSeconds * 1e9 / sprites;
  state.SetItemsProcessed(int64_t(sprites));
  owned.clear();
}

// Whole frames: clear, the sprites, present, and wait until the picture is finished.
void spritesFrame(benchmark::State& state, int sheets) {
  Screen screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  gr::EGL_Context& c = *screen.context;
  std::vector<lang::Ptr<gr::Image>> owned;
  std::vector<gr::Image*> images;
  for (int i = 0; i < sheets; ++i) {
    owned.push_back(sheet(c, i ? 0xFF20C040 : 0xFFC04020));
    images.push_back(owned.back());
  }
  const int count = int(state.range(0));
  const std::vector<float> xy = positions(count);
  int flushes = 0;
  for (auto _ : state) {
    c.clear(0xFF000000, true, false, false);
    drawSprites(c, images, xy, count);
    c.present();
    platform::gl.glFinish();
    flushes = c.statistics().renderedImageFlushes;
    c.statistics().reset();
  }
  state.counters["flushes_per_frame"] = flushes;
  state.counters["ns_per_sprite"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  owned.clear();
}

void BM_SpritesOneImage_Batcher(benchmark::State& state) { spritesBatcher(state, 1); }
void BM_SpritesTwoImages_Batcher(benchmark::State& state) { spritesBatcher(state, 2); }
void BM_SpritesOneImage_BatcherNoDraw(benchmark::State& state) { spritesBatcher(state, 1, true); }
void BM_SpritesTwoImages_BatcherNoDraw(benchmark::State& state) { spritesBatcher(state, 2, true); }
void BM_SpritesOneImage_Frame(benchmark::State& state) { spritesFrame(state, 1); }
void BM_SpritesTwoImages_Frame(benchmark::State& state) { spritesFrame(state, 2); }
BENCHMARK(BM_SpritesOneImage_Batcher)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesTwoImages_Batcher)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOneImage_BatcherNoDraw)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesTwoImages_BatcherNoDraw)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOneImage_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesTwoImages_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Loading a 1024x1024 RGBA PNG file into a texture: open, decode, convert, upload.
void BM_LoadPng1024Texture(benchmark::State& state) {
  zutest::PngImage png;
  png.width = png.height = 1024;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  png.rows.resize(size_t(1024) * 1024 * 4);
  std::uint32_t seed = 7;
  for (size_t i = 0; i < png.rows.size(); ++i) {
    // Smooth gradients with some noise, so that it compresses like artwork does.
    seed = seed * 1664525u + 1013904223u;
    png.rows[i] = std::uint8_t((i / 4 % 1024 + i / 4096) / 8 + (seed >> 29));
  }
  const zutest::Bytes file = zutest::writePng(png);
  const zutest::TempFolder folder;
  const std::string path = folder / "big.png";
  zutest::writeFile(path, std::string(file.begin(), file.end()));

  Screen screen(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  gr::EGL_Context& c = *screen.context;
  for (auto _ : state) {
    lang::Ptr<gr::Texture> texture(c.createTexture(lang::String(path.c_str())));
    platform::gl.glFinish();
  }
  state.counters["file_bytes"] = double(file.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_LoadPng1024Texture)->Unit(benchmark::kMillisecond);

}  // namespace
