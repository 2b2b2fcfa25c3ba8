// Rendering on the headless GL screen: the CPU cost of the shader templates' begin
// with the state cache warm, and drawing 10k triangles from client arrays versus
// buffer objects.

#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

#include <platform/gl.h>

#include "BenchScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using benchscreen::Screen;

const char* const TEMPLATES[] = {"unlit-plain", "unlit-tex", "unlit-tex-alpha", "diff-plain",
                                 "diff-tex", "diff-tex-alpha", "sprite", "sprite-alpha",
                                 "sprite-straightalpha", "sprite-plain", "sprite-alphaplain", "lines-debug"};

lang::Ptr<gr::Texture> smallTexture(gr::EGL_Context& c) {
  lang::Ptr<gr::Texture> t(c.createTexture(4, 4, 0, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, 0));
  unsigned char texels[64];
  for (int i = 0; i < 64; ++i) texels[i] = static_cast<unsigned char>(i * 4);
  t->blt(0, 0, texels, 16, 0, 4, 4, gr::SurfaceFormat::SURFACE_A8B8G8R8, nullptr, gr::SurfaceFormat());
  return t;
}

void cycle(gr::Shader* s) {
  s->begin();
  s->beginPass(0);
  s->endPass();
  s->end();
}

// begin, pass 0 and end of one template again and again: what the cache leaves of it.
void BM_ShaderCycleWarm(benchmark::State& state) {
  Screen screen(gr::Context::ORIENTATION_PORTRAIT);
  gr::EGL_Context& c = *screen.context;
  lang::Ptr<gr::Texture> base(smallTexture(c)), mask(smallTexture(c));
  lang::Ptr<gr::Shader> s(c.createShader(TEMPLATES[state.range(0)], 0));
  s->setTexture("BASEMAP", base);
  s->setTexture("BASEMAP1", mask);
  cycle(s);
  {
    platform::GLRecorder rec(platform::GLRecorder::Counts);
    cycle(s);
    state.counters["gl_calls"] = double(rec.total());
  }
  for (auto _ : state) cycle(s);
  state.SetLabel(TEMPLATES[state.range(0)]);
  s = nullptr;
}
BENCHMARK(BM_ShaderCycleWarm)->DenseRange(0, 11);

// Two templates in turn, as a frame switching between sprites and fills does: each
// begin has to change what the other set.
void BM_ShaderCycleAlternating(benchmark::State& state) {
  Screen screen(gr::Context::ORIENTATION_PORTRAIT);
  gr::EGL_Context& c = *screen.context;
  lang::Ptr<gr::Texture> base(smallTexture(c));
  lang::Ptr<gr::Shader> sprite(c.createShader("sprite-alpha", 0));
  lang::Ptr<gr::Shader> fill(c.createShader("sprite-plain", 0));
  sprite->setTexture("BASEMAP", base);
  cycle(sprite);
  cycle(fill);
  {
    platform::GLRecorder rec(platform::GLRecorder::Counts);
    cycle(sprite);
    cycle(fill);
    state.counters["gl_calls_per_pair"] = double(rec.total());
  }
  for (auto _ : state) {
    cycle(sprite);
    cycle(fill);
  }
}
BENCHMARK(BM_ShaderCycleAlternating);

// 10k small triangles scattered over the screen. Argument 0: client arrays (0) or
// buffer objects (1); argument 1: time the whole draw up to glFinish (1), or only the
// render call that hands it to GL (0, the wait for the rasteriser untimed).
void BM_Draw10kTriangles(benchmark::State& state) {
  const bool bufferObjects = state.range(0) != 0;
  const bool untilFinished = state.range(1) != 0;
  Screen screen(gr::Context::ORIENTATION_PORTRAIT);
  gr::EGL_Context& c = *screen.context;
  const int triangles = 10000;
  gr::VertexFormat f;
  f.addPosition(gr::VertexFormat::FLOAT3);
  f.addDiffuse(gr::VertexFormat::BYTE4);
  lang::Ptr<gr::Primitive> p(c.createPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 3 * triangles, 0,
                                               bufferObjects ? gr::Context::USAGE_STATIC : gr::Context::USAGE_DYNAMIC));
  {
    gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
    unsigned seed = 1;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return float((seed >> 8) & 0xFFFF) / 65535.f;
    };
    for (int t = 0; t < triangles; ++t) {
      const float x = next() * 1.9f - .95f, y = next() * 1.9f - .95f;
      const math::float4 v[3] = {{x, y, 0, 1}, {x + .02f, y, 0, 1}, {x, y + .015f, 0, 1}};
      const math::float4 color(next() * 255, next() * 255, next() * 255, 255);
      const math::float4 colors[3] = {color, color, color};
      p->setVertexPositions(3 * t, v, 3);
      p->setVertexDiffuseColors(3 * t, colors, 3);
    }
  }
  lang::Ptr<gr::Shader> s(c.createShader("sprite-plain", 0));
  c.setOrthographicProjection();
  p->setShader(s);
  s->begin();
  s->beginPass(0);
  for (auto _ : state) {
    p->render();
    if (untilFinished) {
      platform::gl.glFinish();
    } else {
      state.PauseTiming();
      platform::gl.glFinish();
      state.ResumeTiming();
    }
  }
  s->endPass();
  s->end();
  p->setShader(nullptr);
  state.SetLabel(std::string(bufferObjects ? "buffer objects" : "client arrays") +
                 (untilFinished ? ", until finished" : ", render call only"));
  state.counters["triangles_per_s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate);
  p = nullptr;
}
BENCHMARK(BM_Draw10kTriangles)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace
