// A headless 320 x 480 RGB565 screen with an OpenGL ES rendering context over it, for
// the rendering benchmarks: one per benchmark run.
#ifndef BENCH_ZU3D_BENCHSCREEN_H
#define BENCH_ZU3D_BENCHSCREEN_H

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

#include <platform/display.h>

#include <cstdlib>
#include <memory>

namespace benchscreen {

inline void noPresent() {}

struct Screen {
  std::unique_ptr<platform::Display> display;
  lang::Ptr<gr::EGL_Context> context;

  explicit Screen(gr::Context::OrientationType orientation) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    display = platform::createDisplay(platform::DisplayConfig{320, 480, 16, false}, "headless");
    context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(320, 480, orientation, &noPresent));
  }
  ~Screen() {
    context = nullptr;
    display.reset();
  }
};

}  // namespace benchscreen

#endif
