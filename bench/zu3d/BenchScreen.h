// A headless 320 x 480 RGB565 screen (the tests' GL screen: the game's GL view on the
// headless application) with an OpenGL ES rendering context over it, for the rendering
// benchmarks: one per benchmark run.
#ifndef BENCH_ZU3D_BENCHSCREEN_H
#define BENCH_ZU3D_BENCHSCREEN_H

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

#include <support/HeadlessGL.h>

#include <optional>

namespace benchscreen {

inline void noPresent() {}

struct Screen {
  std::optional<zutest::HeadlessGL> screen;
  lang::Ptr<gr::EGL_Context> context;

  explicit Screen(gr::Context::OrientationType orientation) {
    screen.emplace(zutest::ScreenConfig{320, 480, 16, false});
    context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(320, 480, orientation, &noPresent));
  }
  ~Screen() {
    context = nullptr;
    screen.reset();
  }
};

}  // namespace benchscreen

#endif
