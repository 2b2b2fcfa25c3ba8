// The headless GL context and the tests' screen over it (the game's GL view in the
// application's window), on Mesa for real.

#include <support/HeadlessGL.h>
#include <support/ScopedEnv.h>

#include <gr/ogles/EGL_Context.h>
#include <platform/application.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using platform::gl;
using zutest::HeadlessGL;
using zutest::Rgba;
using zutest::ScopedEnv;
using zutest::ScreenConfig;

namespace {

std::string glString(GLenum name) {
  const GLubyte* text = gl.glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

GLint glInteger(GLenum name) {
  GLint value = -1;
  gl.glGetIntegerv(name, &value);
  return value;
}

void clearTo(float r, float g, float b, float a) {
  gl.glClearColor(r, g, b, a);
  gl.glClear(GL_COLOR_BUFFER_BIT);
}

// Draws one flat-coloured triangle from a client vertex array, in normalised device
// coordinates.
void drawTriangle(const GLfloat (&xyz)[9], float r, float g, float b) {
  gl.glColor4f(r, g, b, 1);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, xyz);
  gl.glDrawArrays(GL_TRIANGLES, 0, 3);
  gl.glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

// The whole path in a few lines: make a screen, draw into it, present, read it back.
TEST(HeadlessScreen, HelloTriangle) {
  HeadlessGL screen({64, 96, 16, false});
  clearTo(0, 0, 1, 1);
  // The lower-left corner of the screen: x + y < -1 in device coordinates.
  const GLfloat corner[9] = {-1, -1, 0, 0, -1, 0, -1, 0, 0};
  drawTriangle(corner, 1, 0, 0);
  screen.present();

  // (8, 84) lies at device coordinates (-0.75, -0.75), inside. The same column near the
  // top and the same row near the right are outside; reading with rows the wrong way up
  // would swap the first two.
  EXPECT_TRUE(screen.pixelIs(8, 84, 0xFFFF0000));
  EXPECT_TRUE(screen.pixelIs(8, 11, 0xFF0000FF));
  EXPECT_TRUE(screen.pixelIs(56, 84, 0xFF0000FF));
  EXPECT_EQ(1u, screen.presentCount());
}

TEST(HeadlessScreen, GivesCurrentSoftwareGLES11ContextWithoutDisplayServer) {
  ScopedEnv noX("DISPLAY", nullptr);
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  HeadlessGL screen;

  // glGetString answers only with a current context.
  EXPECT_EQ(0u, glString(GL_VERSION).rfind("OpenGL ES-CM 1.1", 0)) << glString(GL_VERSION);
  std::string renderer = glString(GL_RENDERER);
  EXPECT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos)
      << renderer;
  EXPECT_NE(std::string::npos, glString(GL_VERSION).find("Mesa"));
  ASSERT_NE(nullptr, platform::Application::shared());
  EXPECT_STREQ("headless", platform::Application::shared()->backendName());
  RecordProperty("renderer", renderer + ", " + glString(GL_VERSION));
}

// Each colour is exact in RGB565 or within its rounding; RGBA8 keeps alpha.
TEST(HeadlessScreen, ClearsBackBufferAndReadsItBack) {
  struct Case {
    int bits;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {16, 0xFFFF0000}, {16, 0xFF00FF00}, {16, 0xFF0000FF}, {16, 0xFF808080}, {16, 0xFF123456},
      {32, 0xFFFF0000}, {32, 0x80336699}, {32, 0x00FFFFFF}, {32, 0xFF010203},
  };
  for (int bits : {16, 32}) {
    HeadlessGL screen({40, 30, bits, false});
    ASSERT_EQ(bits, screen.colorBits());
    for (const Case& c : cases) {
      if (c.bits != bits) continue;
      Rgba want = zutest::rgbaOf(c.argb);
      clearTo(want.r / 255.0f, want.g / 255.0f, want.b / 255.0f, want.a / 255.0f);
      EXPECT_TRUE(screen.regionIs(0, 0, 40, 30, c.argb)) << bits << " bits, colour " << std::hex << c.argb;
      if (bits == 16) {
        EXPECT_EQ(255, screen.pixel(39, 29).a);
      }
    }
  }
}

TEST(HeadlessScreen, BackBufferIsTheViewsNamedBoundCompleteAndSizedAsConfigured) {
  struct Case {
    ScreenConfig config;
    GLint red, green, blue, alpha, depth;
    GLint internalFormat;
  };
  const Case cases[] = {
      {{320, 480, 16, false}, 5, 6, 5, 0, 0, GL_RGB565_OES},
      {{480, 320, 32, true}, 8, 8, 8, 8, 16, GL_RGBA8_OES},
      {{17, 5, 24, true}, 5, 6, 5, 0, 16, GL_RGB565_OES},  // only 32 asks for RGBA8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.config.width) + "x" + std::to_string(c.config.height) + " " +
                 std::to_string(c.config.bitsPerPixel) + " bits");
    {
      HeadlessGL screen(c.config);
      ASSERT_NE(0u, EAGLBackbufferFrameBuffer);
      EXPECT_EQ(screen.view().framebuffer(), EAGLBackbufferFrameBuffer);
      EXPECT_EQ(GLint(EAGLBackbufferFrameBuffer), glInteger(GL_FRAMEBUFFER_BINDING_OES));
      EXPECT_TRUE(gl.glIsFramebufferOES(EAGLBackbufferFrameBuffer));
      EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));

      EXPECT_EQ(c.red, glInteger(GL_RED_BITS));
      EXPECT_EQ(c.green, glInteger(GL_GREEN_BITS));
      EXPECT_EQ(c.blue, glInteger(GL_BLUE_BITS));
      EXPECT_EQ(c.alpha, glInteger(GL_ALPHA_BITS));
      EXPECT_EQ(c.depth, glInteger(GL_DEPTH_BITS));
      EXPECT_EQ(c.depth != 0, screen.view().depthBuffer() != 0);

      // The colour buffer is the view's drawable, which presenting shows.
      GLint colour = 0;
      gl.glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &colour);
      EXPECT_EQ(GLint(screen.view().view().storageRenderbuffer()), colour);
      GLint format = 0, width = 0, height = 0;
      gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, colour);
      gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
      gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
      gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
      gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
      EXPECT_EQ(c.internalFormat, format);
      EXPECT_EQ(c.config.width, width);
      EXPECT_EQ(c.config.height, height);

      GLint viewport[4] = {};
      gl.glGetIntegerv(GL_VIEWPORT, viewport);
      EXPECT_EQ(0, viewport[0]);
      EXPECT_EQ(0, viewport[1]);
      EXPECT_EQ(c.config.width, viewport[2]);
      EXPECT_EQ(c.config.height, viewport[3]);
      EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
    }
    // The screen's own application went with it, and its context with the GL table.
    EXPECT_EQ(nullptr, platform::Application::shared());
    EXPECT_EQ(nullptr, gl.glClear);
  }
}

// With a depth buffer the nearer quad drawn first stays in front; without one the later,
// farther quad covers it.
TEST(HeadlessScreen, DepthBufferOnlyWhenConfigured) {
  for (bool depth : {true, false}) {
    HeadlessGL screen({32, 32, 32, depth});
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    const GLfloat nearer[9] = {-1, -1, -0.5f, 3, -1, -0.5f, -1, 3, -0.5f};
    const GLfloat farther[9] = {-1, -1, 0.5f, 3, -1, 0.5f, -1, 3, 0.5f};
    drawTriangle(nearer, 1, 0, 0);
    drawTriangle(farther, 0, 1, 0);
    EXPECT_TRUE(screen.regionIs(0, 0, 32, 32, depth ? 0xFFFF0000 : 0xFF00FF00)) << "depth buffer " << depth;
  }
}

TEST(HeadlessScreen, StartsClearedWithGLDefaults) {
  HeadlessGL screen({16, 16, 32, true});
  EXPECT_TRUE(screen.regionIs(0, 0, 16, 16, 0x00000000));
  GLfloat clear[4] = {-1, -1, -1, -1};
  gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(0.0f, clear[0] + clear[1] + clear[2] + clear[3]);
  GLboolean depthMask = GL_FALSE;
  gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(GL_TRUE, depthMask);
  EXPECT_FALSE(gl.glIsEnabled(GL_SCISSOR_TEST));
}

// What the renderer does around a render target: draw into a texture's framebuffer, then
// bind EAGLBackbufferFrameBuffer again. Read-back always shows the view's drawable.
TEST(HeadlessScreen, ReadsBackBufferWhileAnotherFramebufferIsBound) {
  HeadlessGL screen({8, 8, 32, false});
  clearTo(1, 0, 0, 1);

  GLuint texture = 0, target = 0;
  gl.glGenTextures(1, &texture);
  gl.glBindTexture(GL_TEXTURE_2D, texture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.glGenFramebuffersOES(1, &target);
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, target);
  gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
  ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
  clearTo(0, 0, 1, 1);

  // An odd width at pack alignment 8 would pad the rows if the read did not fix it.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 8);
  EXPECT_TRUE(screen.regionIs(0, 0, 3, 8, 0xFFFF0000));
  EXPECT_EQ(GLint(target), glInteger(GL_FRAMEBUFFER_BINDING_OES));
  EXPECT_EQ(8, glInteger(GL_PACK_ALIGNMENT));

  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, EAGLBackbufferFrameBuffer);
  clearTo(0, 1, 0, 1);
  EXPECT_TRUE(screen.regionIs(0, 0, 8, 8, 0xFF00FF00));
  gl.glDeleteFramebuffersOES(1, &target);
  gl.glDeleteTextures(1, &texture);
  EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
}

TEST(HeadlessScreen, ReadPixelsRejectsRectanglesOutsideTheDrawable) {
  HeadlessGL screen({20, 10, 16, false});
  const platform::GLView& view = screen.view().view();
  struct Rect {
    int x, y, w, h;
  };
  const Rect bad[] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {20, 0, 1, 1}, {0, 10, 1, 1},     {19, 0, 2, 1},
                      {0, 9, 1, 2},  {0, 0, -1, 1}, {0, 0, 1, -1}, {1, 0, INT_MAX, 1}, {0, INT_MIN, 1, 1}};
  std::uint8_t sink[4 * 4] = {};
  for (const Rect& r : bad)
    EXPECT_THROW(view.readPixels(r.x, r.y, r.w, r.h, sink), std::out_of_range)
        << r.x << ", " << r.y << ", " << r.w << "x" << r.h;
  EXPECT_NO_THROW(view.readPixels(20, 10, 0, 0, nullptr));
  EXPECT_NO_THROW(view.readPixels(19, 9, 1, 1, sink));
}

TEST(HeadlessScreen, PresentCountsAndKeepsTheFrame) {
  HeadlessGL screen({8, 8, 16, false});
  clearTo(1, 1, 0, 1);
  for (int i = 0; i < 3; ++i) screen.present();
  EXPECT_EQ(3u, screen.presentCount());
  EXPECT_TRUE(screen.regionIs(0, 0, 8, 8, 0xFFFFFF00));
}

TEST(HeadlessScreen, CreatesAndDestroysTwiceInARow) {
  const std::uint32_t colours[] = {0xFF00FFFF, 0xFFFF00FF};
  for (std::uint32_t colour : colours) {
    {
      HeadlessGL screen({24, 24, 32, true});
      ASSERT_NE(0u, EAGLBackbufferFrameBuffer);
      EXPECT_TRUE(screen.regionIs(0, 0, 24, 24, 0x00000000)) << "a new screen starts cleared";
      Rgba want = zutest::rgbaOf(colour);
      clearTo(want.r / 255.0f, want.g / 255.0f, want.b / 255.0f, 1);
      EXPECT_TRUE(screen.regionIs(0, 0, 24, 24, colour));
    }
    EXPECT_EQ(nullptr, gl.glClear);
  }
}

// A refused screen leaves nothing behind: the next one is made normally. A second
// screen is refused while the first one's context fills the GL table.
TEST(HeadlessScreen, RefusesBadSizesAndASecondScreen) {
  const ScreenConfig bad[] = {{0, 480, 16, false}, {320, 0, 16, false}, {-5, 5, 16, false},
                              {1 << 20, 8, 16, false}, {8, 1 << 20, 32, true}};
  for (const ScreenConfig& config : bad) {
    try {
      HeadlessGL screen(config);
      ADD_FAILURE() << config.width << "x" << config.height << " was accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(std::to_string(config.width)))
          << error.what();
    }
    EXPECT_EQ(nullptr, platform::Application::shared());
    EXPECT_EQ(nullptr, gl.glClear);
  }

  HeadlessGL first({8, 8, 16, false});
  try {
    HeadlessGL second({8, 8, 16, false});
    ADD_FAILURE() << "a second screen was made";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("another GL context")) << error.what();
  }
  ASSERT_NE(nullptr, gl.glClear);
  clearTo(0, 1, 0, 1);
  EXPECT_TRUE(first.regionIs(0, 0, 8, 8, 0xFF00FF00));
}

// Under an application that exists already (a test's own, or the desktop's), the screen
// is that application's key window, and the application stays when the screen goes.
TEST(HeadlessScreen, UsesTheApplicationThatExists) {
  std::unique_ptr<platform::Application> application = platform::createApplication("headless");
  {
    HeadlessGL screen({16, 16, 16, false});
    EXPECT_EQ(application.get(), platform::Application::shared());
    ASSERT_NE(nullptr, application->keyWindow());
    EXPECT_EQ(&screen.view().view(), application->keyWindow()->topView());
    clearTo(1, 0, 0, 1);
    EXPECT_TRUE(screen.regionIs(0, 0, 16, 16, 0xFFFF0000));
  }
  EXPECT_EQ(application.get(), platform::Application::shared());
  EXPECT_EQ(nullptr, application->keyWindow());
  EXPECT_EQ(nullptr, gl.glClear);
}

// Both ways of making the headless context, each forced on its own. The default display
// needs a display server unless EGL_PLATFORM points Mesa elsewhere; surfaceless needs
// none, so the pbuffer route is tried on Mesa's surfaceless default display here. Only
// the pbuffer gives the context a complete window-system framebuffer (0).
TEST(HeadlessScreen, EachEGLRouteWorksOnItsOwn) {
  struct Case {
    const char* route;
    bool windowSystemFramebuffer;
  };
  const Case cases[] = {{"surfaceless", false}, {"pbuffer", true}};
  ScopedEnv platformEnv("EGL_PLATFORM", "surfaceless");
  for (const Case& c : cases) {
    ScopedEnv env("ZU_HEADLESS_EGL", c.route);
    HeadlessGL screen({16, 8, 16, true});
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    EXPECT_EQ(c.windowSystemFramebuffer,
              gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES)
        << c.route;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, EAGLBackbufferFrameBuffer);
    clearTo(1, 0, 0, 1);
    EXPECT_TRUE(screen.regionIs(0, 0, 16, 8, 0xFFFF0000)) << c.route;
  }

  ScopedEnv env("ZU_HEADLESS_EGL", "window");
  try {
    HeadlessGL screen;
    ADD_FAILURE() << "ZU_HEADLESS_EGL=window was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("\"window\"")) << error.what();
  }
  EXPECT_EQ(nullptr, gl.glClear);
}
