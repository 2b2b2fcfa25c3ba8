// The desktop back end for real: an SDL2 window on the X display, a click on it, and a
// pixel of the window read back. Runs only where a display server is (scripts/test
// starts Xvfb for it); elsewhere it is skipped with the reason.

#include "ShellTestSupport.h"

#include <framework/Overlay.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/textinput.h>

#include <support/Waiting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace shelltest {
namespace {

// An overlay that takes no touch and draws nothing; a test overrides what it watches.
struct QuietOverlay : framework::Overlay {
  bool touchBegan(std::uintptr_t, float, float) override { return false; }
  bool touchMoved(std::uintptr_t, float, float) override { return false; }
  bool touchEnded(std::uintptr_t, float, float) override { return false; }
  bool touchCancelled(std::uintptr_t, float, float) override { return false; }
  void framesHeld() override {}
  void frameAlone(gr::Context*) override {}
  void framesStopped(gr::Context*, const std::string&) override {}
  void escapePressed() override {}
};

class DesktopSmokeTest : public ::testing::Test {
 protected:
  ~DesktopSmokeTest() override { clearHooks(); }

  // Runs the loop until pred holds (false only when it never does).
  template <class Pred>
  bool runUntil(Pred pred) {
    return zutest::waitUntil(pred, [&] { application->runOnce(20); });
  }

  // Makes the desktop application over the temporary folder, or skips the test (with the
  // reason) where there is no display server or the back end cannot start.
  void startDesktop() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no display server (DISPLAY is not set); scripts/test starts Xvfb for this test";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    try {
      application = platform::createApplication("sdl");
    } catch (const platform::ApplicationError& error) {
      GTEST_SKIP() << "the desktop back end cannot start here: " << error.what();
    }
    platform::setBundlePath(folder.path());
    platform::setDocumentsPath(folder.path());
  }

  zutest::TempFolder folder;
  std::vector<std::string> log;
  AppController controller;
  std::unique_ptr<platform::Application> application;
};

TEST_F(DesktopSmokeTest, OpensTheWindowClicksAndReadsAPixelBack) {
  startDesktop();
  if (IsSkipped()) return;

  RecordingApp* app = nullptr;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    app = new RecordingApp(os, log);
    app->clearColor = 0xFFFFFFFF;
    app->cursorColor = 0xFFFF0000;
    return app;
  });
  application->launch(controller);

  // A landscape game: the window is 480x320, scaled by a whole factor.
  int width = 0;
  int height = 0;
  platform::desktop::windowSize(width, height);
  const int scale = platform::desktop::windowScale();
  EXPECT_EQ(480 * scale, width);
  EXPECT_EQ(320 * scale, height);

  ASSERT_TRUE(runUntil([&] { return app->steps.size() >= 2; })) << "no frames";

  // A click at screen point (100, 60): the App hears it there, and draws its square there.
  const int x = 100 * scale;
  const int y = 60 * scale;
  platform::desktop::queueMouseButton(x, y, true);
  ASSERT_TRUE(runUntil([&] { return app->isKeyDown(framework::App::LBUTTON); })) << "the click never arrived";
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "mouseMove 100,60")) << ::testing::PrintToString(log);
  std::size_t frames = app->steps.size();
  ASSERT_TRUE(runUntil([&] { return app->steps.size() >= frames + 2; }));

  // The square covers screen pixels 90 to 109 by 50 to 69; its edges show that the
  // picture is neither shifted nor turned the wrong way.
  auto windowPixel = [&](int sx, int sy) {
    std::uint8_t rgba[4];
    platform::desktop::readWindowPixels(sx * scale, sy * scale, 1, 1, rgba);
    return std::vector<int>{rgba[0], rgba[1], rgba[2]};
  };
  const std::vector<int> red{255, 0, 0};
  const std::vector<int> white{255, 255, 255};
  EXPECT_EQ(red, windowPixel(100, 60));
  EXPECT_EQ(red, windowPixel(90, 50));
  EXPECT_EQ(red, windowPixel(109, 69));
  EXPECT_EQ(white, windowPixel(89, 50));
  EXPECT_EQ(white, windowPixel(90, 49));
  EXPECT_EQ(white, windowPixel(110, 69));
  EXPECT_EQ(white, windowPixel(109, 70));
  EXPECT_EQ(white, windowPixel(400, 250));

  platform::desktop::queueMouseButton(x, y, false);
  ASSERT_TRUE(runUntil([&] { return !app->isKeyDown(framework::App::LBUTTON); }));
  application->finish();
  EXPECT_EQ(log.back(), "~App");
}

TEST_F(DesktopSmokeTest, TheWindowTakesTheScaleAskedFor) {
  // Asked before the application exists, as the shell does from its settings.
  platform::desktop::setWindowScale(1);
  startDesktop();
  if (IsSkipped()) {
    platform::desktop::setWindowScale(0);
    return;
  }
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* { return new RecordingApp(os, log); });
  application->launch(controller);
  int width = 0;
  int height = 0;
  platform::desktop::windowSize(width, height);
  EXPECT_EQ(platform::desktop::windowScale(), 1);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 320);
  application->finish();
  platform::desktop::setWindowScale(0);
}

// The window lies inside the display's usable area at the largest whole scale that fits
// it: as launched (landscape), and placed anew when the screen turns to portrait.
TEST_F(DesktopSmokeTest, TheWindowLiesInsideTheUsableAreaAtTheLargestScaleThatFits) {
  startDesktop();
  if (IsSkipped()) return;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* { return new RecordingApp(os, log); });
  application->launch(controller);
  for (platform::InterfaceOrientation orientation :
       {platform::InterfaceOrientation::LandscapeRight, platform::InterfaceOrientation::Portrait}) {
    const bool landscape = orientation == platform::InterfaceOrientation::LandscapeRight;
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    application->setStatusBarOrientation(orientation);
    application->runOnce(20);
    const platform::desktop::PixelRect area = platform::desktop::usableArea();
    const int screenWidth = landscape ? 480 : 320;
    const int screenHeight = landscape ? 320 : 480;
    if (area.width < screenWidth || area.height < screenHeight)
      GTEST_SKIP() << "the display's usable area (" << area.width << "x" << area.height << ") is smaller than the screen";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    platform::desktop::windowPosition(x, y);
    platform::desktop::windowSize(width, height);
    const int scale = platform::desktop::windowScale();
    EXPECT_EQ(width, screenWidth * scale);
    EXPECT_EQ(height, screenHeight * scale);
    EXPECT_GE(x, area.x);
    EXPECT_GE(y, area.y);
    EXPECT_LE(x + width, area.x + area.width);
    EXPECT_LE(y + height, area.y + area.height);
    EXPECT_TRUE(screenWidth * (scale + 1) > area.width || screenHeight * (scale + 1) > area.height)
        << "scale " << scale << " in " << area.width << "x" << area.height;
  }
  application->finish();
}

// The keyboard while a text field has it: typing and the editing keys reach the field,
// "+" types rather than turning the volume up, Escape still reaches the App's overlay.
TEST_F(DesktopSmokeTest, TypingReachesTheTextFieldAndEscapeTheOverlay) {
  startDesktop();
  if (IsSkipped()) return;

  struct Overlay : QuietOverlay {
    int escapes = 0;
    void escapePressed() override { ++escapes; }
  } overlay;
  struct Field : platform::TextInputClient {
    std::string text;
    std::vector<platform::TextKey> keys;
    void insertText(const std::string& utf8) override { text += utf8; }
    void pressKey(platform::TextKey key) override { keys.push_back(key); }
  } field;

  RecordingApp* app = nullptr;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    app = new RecordingApp(os, log);
    app->overlayToUse = &overlay;
    return app;
  });
  application->launch(controller);

  platform::TextInput::shared().setClient(&field);
  platform::desktop::queueText("Ad\xC3\xA4");
  platform::desktop::queueKey(platform::desktop::Key::Backspace, true);
  platform::desktop::queueKey(platform::desktop::Key::Backspace, false);
  platform::desktop::queueKey(platform::desktop::Key::Plus, true);
  platform::desktop::queueKey(platform::desktop::Key::Plus, false);
  platform::desktop::queueKey(platform::desktop::Key::Return, true);
  platform::desktop::queueKey(platform::desktop::Key::Escape, true);
  platform::desktop::queueKey(platform::desktop::Key::Escape, false);
  EXPECT_TRUE(runUntil([&] { return overlay.escapes == 1; }));
  EXPECT_EQ(field.text, "Ad\xC3\xA4");
  EXPECT_EQ(field.keys, (std::vector<platform::TextKey>{platform::TextKey::Backspace, platform::TextKey::Return}));
  EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "keyDown VOLUME_UP (was up)")) << ::testing::PrintToString(log);

  // Without a field "+" is the volume key again, and typed text goes nowhere.
  platform::TextInput::shared().setClient(nullptr);
  platform::desktop::queueText("x");
  platform::desktop::queueKey(platform::desktop::Key::Plus, true);
  EXPECT_TRUE(runUntil([&] { return app->isKeyDown(framework::App::VOLUME_UP); }));
  EXPECT_EQ(field.text, "Ad\xC3\xA4");
  application->finish();
}

// A frame's exception in the window: the overlay hears why, draws over the picture the
// window showed last (not over what the failed frame queued before it threw), and the
// window shows what it drew.
TEST_F(DesktopSmokeTest, AStoppedGamesOverlayDrawsOverTheLastPictureShown) {
  startDesktop();
  if (IsSkipped()) return;

  // Draws a blue 20x20 square at screen pixel (10, 10) and presents.
  struct Overlay : QuietOverlay {
    std::vector<std::string> reasons;
    void framesStopped(gr::Context* context, const std::string& reason) override {
      reasons.push_back(reason);
      context->getRenderState2D() = gr::RenderState2D();
      context->fillRect2D(0xFF0000FF, 10, 10, 20, 20);
      context->present();
    }
  } overlay;

  RecordingApp* app = nullptr;
  setHooks(nullptr, [&](framework::OSInterface* os, gr::Context*) -> framework::App* {
    app = new RecordingApp(os, log);
    app->clearColor = 0xFFFFFFFF;
    app->overlayToUse = &overlay;
    return app;
  });
  application->launch(controller);
  ASSERT_TRUE(runUntil([&] { return app->steps.size() >= 2; })) << "no frames";

  app->fillBeforeThrow = 0xFFFF0000;
  app->engineMessage = "first line\n\tsecond line";
  app->nextFrame = RecordingApp::THROW_ENGINE;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(runUntil([&] { return controller.isStoppedOnError(); })) << "the frame never failed";
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(overlay.reasons, std::vector<std::string>{"first line\n\tsecond line"});

  const int scale = platform::desktop::windowScale();
  auto windowPixel = [&](int sx, int sy) {
    std::uint8_t rgba[4];
    platform::desktop::readWindowPixels(sx * scale, sy * scale, 1, 1, rgba);
    return std::vector<int>{rgba[0], rgba[1], rgba[2]};
  };
  EXPECT_EQ(windowPixel(15, 15), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(windowPixel(400, 250), (std::vector<int>{255, 255, 255})) << "the failed frame's drawing shows";
  EXPECT_EQ(windowPixel(9, 9), (std::vector<int>{255, 255, 255}));

  // Running again, the App's frames cover it.
  application->resignActive();
  application->becomeActive();
  const std::size_t frames = app->steps.size();
  ASSERT_TRUE(runUntil([&] { return app->steps.size() >= frames + 2; }));
  EXPECT_EQ(windowPixel(15, 15), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(overlay.reasons.size(), 1u);
  application->finish();
}

}  // namespace
}  // namespace shelltest
