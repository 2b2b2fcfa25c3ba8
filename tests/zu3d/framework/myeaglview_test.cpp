// The GL view: touches into App events with the single-touch mouse, hardware keys, and
// the framebuffer it makes at layout.

#include "ShellTestSupport.h"

#include <framework/IphoneOSInterface.h>
#include <framework/MyEAGLView.h>
#include <gr/ogles/EGL_Context.h>
#include <platform/folders.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

namespace shelltest {
namespace {

using Log = std::vector<std::string>;
using platform::gl;

// The kinds of steps a touch case can replay. They are touch phases, the activation calls, and a
// direct press of LBUTTON on the App.
enum Kind { BEGAN, MOVED, ENDED, CANCELLED, RESIGN, BECOME, ACTIVATED_BY_DELEGATE, HOLD_LBUTTON };

// One call in a case. The touches are empty for the kinds that are not touches.
struct Step {
  Kind kind;
  std::vector<platform::Touch> touches;
};

// A touch case: the orientation is set before the steps run, and the expected list is the App's
// whole log for the case.
struct Case {
  const char* name;
  gr::Context::OrientationType orientation;
  std::vector<Step> steps;
  Log expected;
};

class TouchTest : public ShellTest {
 protected:
  // The orientation change itself logs orientationChanged, so the log is cleared after it and
  // before the steps. Only the steps' own events are compared.
  void run(const Case& c) {
    m_controller.osInterface()->setOrientation(c.orientation);
    takeLog();
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case BEGAN: m_application.touchesBegan(step.touches); break;
        case MOVED: m_application.touchesMoved(step.touches); break;
        case ENDED: m_application.touchesEnded(step.touches); break;
        case CANCELLED: m_application.touchesCancelled(step.touches); break;
        case RESIGN: m_application.resignActive(); break;
        case BECOME: m_application.becomeActive(); break;
        // What the delegate does on activation, without the platform's own ending of
        // the touches: the view forgets its single touch.
        case ACTIVATED_BY_DELEGATE: m_controller.applicationDidBecomeActive(); break;
        // Presses LBUTTON on the App directly, so no key event is logged.
        case HOLD_LBUTTON: app().setKeyDown(framework::App::LBUTTON, true); break;
      }
    }
    EXPECT_EQ(c.expected, takeLog()) << c.name;
  }
};

// Builds a touch with the given id and point in view points.
platform::Touch at(std::uintptr_t id, float x, float y) { return platform::Touch{id, x, y}; }

TEST_F(TouchTest, TouchesBecomeAppEventsAndTheSingleTouchMouse) {
  const gr::Context::OrientationType PORTRAIT = gr::Context::ORIENTATION_PORTRAIT;
  const gr::Context::OrientationType RIGHT = gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT;
  const gr::Context::OrientationType UPSIDE = gr::Context::ORIENTATION_PORTRAIT_UPSIDEDOWN;
  const gr::Context::OrientationType LEFT = gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT;
  // Worked mappings with the screen 320x480. In landscape right, (10.7, 20.2) is truncated to (10,
  // 20) and becomes (20, 320 - 10) = (20, 310). Upside down, (10, 20) becomes (310, 460). In
  // landscape left, (10.7, 20.2) becomes (480 - 20, 10) = (460, 10).
  const Case cases[] = {
      {"a touch in landscape: truncated, then mapped (y, 320 - x)",
       RIGHT,
       {{BEGAN, {at(1, 10.7f, 20.2f)}}, {ENDED, {at(1, 10.7f, 20.2f)}}},
       {"touchBegan 1 20,310", "mouseMove 20,310", "keyDown LBUTTON (was up)", "touchEnded 1 20,310",
        "mouseMove 20,310", "keyUp LBUTTON (was down)"}},
      {"portrait: unchanged", PORTRAIT, {{BEGAN, {at(1, 5.9f, 7.2f)}}},
       {"touchBegan 1 5,7", "mouseMove 5,7", "keyDown LBUTTON (was up)"}},
      {"upside down: (320 - x, 480 - y)", UPSIDE, {{BEGAN, {at(1, 10.f, 20.f)}}},
       {"touchBegan 1 310,460", "mouseMove 310,460", "keyDown LBUTTON (was up)"}},
      {"landscape left: (480 - y, x)", LEFT, {{BEGAN, {at(1, 10.7f, 20.2f)}}},
       {"touchBegan 1 460,10", "mouseMove 460,10", "keyDown LBUTTON (was up)"}},
      {"two fingers down together: the first is the mouse, LBUTTON once",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1), at(2, 2, 2)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchBegan 2 2,2"}},
      {"a second finger while the first is held: a touch event only",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {BEGAN, {at(2, 2, 2)}}, {MOVED, {at(2, 3, 3)}}, {ENDED, {at(2, 3, 3)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchBegan 2 2,2", "touchMoved 2 3,3",
        "touchEnded 2 3,3"}},
      {"the single touch moving with LBUTTON down: a mouse move, no key",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {MOVED, {at(1, 4, 5)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchMoved 1 4,5", "mouseMove 4,5"}},
      {"the single touch moving with LBUTTON up presses it",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {ACTIVATED_BY_DELEGATE, {}}, {BEGAN, {at(2, 2, 2)}}, {MOVED, {at(2, 6, 6)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "activate 1", "touchBegan 2 2,2",
        "mouseMove 2,2", "keyDown LBUTTON (was up)", "touchMoved 2 6,6", "mouseMove 6,6"}},
      {"LBUTTON already down: the single touch begins without a key event",
       PORTRAIT,
       {{HOLD_LBUTTON, {}}, {BEGAN, {at(1, 1, 1)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1"}},
      {"a cancelled single touch releases LBUTTON as an ended one",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {CANCELLED, {at(1, 8, 9)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchEnded 1 8,9", "mouseMove 8,9",
        "keyUp LBUTTON (was down)"}},
      {"lifting the finger after an activation forgot it: touchEnded only",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {ACTIVATED_BY_DELEGATE, {}}, {ENDED, {at(1, 2, 2)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "activate 1", "touchEnded 1 2,2"}},
      {"losing the focus ends the touches first",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {RESIGN, {}}, {ENDED, {at(1, 2, 2)}}, {BECOME, {}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchEnded 1 1,1", "mouseMove 1,1",
        "keyUp LBUTTON (was down)", "activate 0", "activate 1"}},
      {"a second begin for a held touch ends it first",
       PORTRAIT,
       {{BEGAN, {at(1, 1, 1)}}, {BEGAN, {at(1, 5, 5)}}},
       {"touchBegan 1 1,1", "mouseMove 1,1", "keyDown LBUTTON (was up)", "touchEnded 1 5,5", "mouseMove 5,5",
        "keyUp LBUTTON (was down)", "touchBegan 1 5,5", "mouseMove 5,5", "keyDown LBUTTON (was up)"}},
      {"moves and ends of touches that are not down are dropped",
       PORTRAIT,
       {{MOVED, {at(9, 1, 1)}}, {ENDED, {at(9, 1, 1)}}, {CANCELLED, {at(9, 1, 1)}}},
       {}},
  };
  // One launch serves every case, so each case must leave no touches held.
  launch();
  for (const Case& c : cases) {
    run(c);
    // Back to no touches and no keys for the next case.
    m_application.resignActive();
    m_application.becomeActive();
    app().activate(true);
    EXPECT_EQ(0, app().touches().size()) << c.name;
  }
}

TEST_F(TouchTest, TouchIdZeroIsRefused) {
  launch();
  // Id 0 is what singleTouch reports when no touch is held, and launch rejects it. It is refused
  // with invalid_argument before anything reaches the App.
  EXPECT_THROW(m_application.touchesBegan({at(0, 1, 1)}), std::invalid_argument);
  EXPECT_EQ(0, app().touches().size());
}

TEST_F(TouchTest, HardwareVolumeKeysPressTheKeyTablesVolumeKeys) {
  launch();
  takeLog();
  m_application.hardwareKey(platform::HardwareKey::VolumeUp, true);
  EXPECT_TRUE(app().isKeyDown(framework::App::VOLUME_UP));
  // A press while the key is already down logs no second keyDown.
  m_application.hardwareKey(platform::HardwareKey::VolumeUp, true);  // held: nothing new
  m_application.hardwareKey(platform::HardwareKey::VolumeUp, false);
  m_application.hardwareKey(platform::HardwareKey::VolumeDown, true);
  m_application.hardwareKey(platform::HardwareKey::VolumeDown, false);
  EXPECT_EQ(takeLog(), (Log{"keyDown VOLUME_UP (was up)", "keyUp VOLUME_UP (was down)",
                            "keyDown VOLUME_DOWN (was up)", "keyUp VOLUME_DOWN (was down)"}));
  EXPECT_FALSE(app().isKeyDown(framework::App::VOLUME_DOWN));
}

// ---- The framebuffer --------------------------------------------------------------

GLint renderbufferParameter(GLuint renderbuffer, GLenum name) {
  // Saves the current renderbuffer binding and restores it after the query, so the test does not
  // change the binding the view works with.
  GLint bound = 0;
  gl.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  GLint value = 0;
  gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, name, &value);
  gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(bound));
  return value;
}

class FramebufferTest : public ShellTest {};

// Each launch needs an application of its own.
class FramebufferFormatTest : public ::testing::Test {
 protected:
  // Software GL is used unless the environment already chose otherwise, since the third argument
  // keeps an existing value. Both folders point into the temporary folder.
  FramebufferFormatTest() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::setBundlePath(m_folder.path());
    platform::setDocumentsPath(m_folder.path());
  }
  // Clears the hooks, because they capture locals of this fixture and must not outlive it.
  ~FramebufferFormatTest() override { clearHooks(); }

  zutest::TempFolder m_folder;
  std::vector<std::string> m_log;
};

TEST_F(FramebufferFormatTest, ColourFormatFollowsTheBitsAndDepthIsMadeWhenAsked) {
  struct Format {
    int bits;
    bool depth;
    GLenum colour;
  };
  // A request for 32 bits gives RGBA8, while 16 and 24 both give RGB565. A depth buffer is made
  // only when one is asked for.
  const Format formats[] = {{32, true, GL_RGBA8_OES}, {16, false, GL_RGB565_OES}, {24, false, GL_RGB565_OES}};
  for (const Format& f : formats) {
    // A fresh controller and application for each format. The hooks capture f by reference, so
    // they read the current format.
    AppController controller;
    platform::HeadlessApplication application;
    setHooks([&](framework::App::Configuration& config, framework::OSInterface&) {
                config.bits = f.bits;
                config.depthbuffer = f.depth;
              },
              [&](framework::OSInterface* os, gr::Context*) -> framework::App* { return new RecordingApp(os, m_log); });
    application.launch(controller);
    MyEAGLView& view = *controller.contentView();
    EXPECT_EQ(GLint(f.colour), renderbufferParameter(view.colorRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT_OES))
        << f.bits;
    EXPECT_EQ(f.depth, view.depthBuffer() != 0) << f.bits;
    if (f.depth) {
      EXPECT_EQ(GLint(GL_DEPTH_COMPONENT16_OES),
                renderbufferParameter(view.depthBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT_OES));
      // The depth buffer has the view's width of 320.
      EXPECT_EQ(320, renderbufferParameter(view.depthBuffer(), GL_RENDERBUFFER_WIDTH_OES));
    }
    application.finish();
  }
}

TEST_F(FramebufferTest, EveryLayoutMakesTheFramebufferAgain) {
  launch();
  MyEAGLView& view = *m_controller.contentView();
  GLuint first = view.framebuffer();
  // Adding the view again lays it out, which must build a new framebuffer that is complete and is
  // the back buffer.
  m_controller.window()->addSubview(view.view());  // laid out again
  EXPECT_NE(0u, view.framebuffer());
  EXPECT_EQ(view.framebuffer(), EAGLBackbufferFrameBuffer);
  EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), view.framebufferStatus());
  // The id is either reused, or the old id is no longer a framebuffer, so layouts do not leave
  // stale framebuffers behind.
  EXPECT_FALSE(first != view.framebuffer() && gl.glIsFramebufferOES(first));
  // Frames still reach the new renderbuffer.
  app().clearColor = 0xFF00FF00;
  m_application.advanceTimeMicros(10000);
  ASSERT_TRUE(m_application.pumpFrame());
  std::uint8_t rgba[4];
  view.view().readPixels(5, 5, 1, 1, rgba);
  EXPECT_EQ(0, rgba[0]);
  EXPECT_EQ(255, rgba[1]);
}

TEST_F(FramebufferTest, AViewWithoutRoomGivesAnIncompleteFramebuffer) {
  std::string error;
  // A view with zero size lays out to an incomplete framebuffer. Its objects are still made, so
  // the id stays nonzero.
  std::unique_ptr<MyEAGLView> view(MyEAGLView::initWithFrameAndParameters({0, 0, 0, 0}, 16, false, error));
  ASSERT_TRUE(view) << error;
  std::unique_ptr<platform::Window> window = m_application.createWindow({0, 0, 0, 0});
  window->addSubview(view->view());
  EXPECT_NE(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), view->framebufferStatus());
  EXPECT_NE(0u, view->framebuffer());  // the objects stay
  // The view is taken off the window before the window goes out of scope.
  window->removeSubview(view->view());
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

TEST_F(ShellTest, TouchesBeforeTheAppExistsAreDropped) {
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    // The window is up and the view hears touches, but there is no App yet.
    m_application.touchesBegan({platform::Touch{1, 1, 1}});
    m_app = new RecordingApp(os, m_log);
    return m_app;
  });
  m_application.launch(m_controller);
  // No single touch is held after the dropped begin, which is why the later end produces no mouse
  // move and no keyUp.
  EXPECT_EQ(0u, m_controller.contentView()->singleTouch());
  m_application.touchesEnded({platform::Touch{1, 2, 2}});
  // The end is still delivered as a touch event. In landscape right, (2, 2) maps to (2, 320 - 2) =
  // (2, 318).
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"activate 1", "touchEnded 1 2,318"}));
  EXPECT_FALSE(app().isKeyDown(framework::App::LBUTTON));
}

}  // namespace
}  // namespace shelltest
