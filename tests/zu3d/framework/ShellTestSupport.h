// The shell under test: the application hooks that this test program defines, an App
// that records what the shell tells it, and a fixture that launches the shell on the
// headless back end with that App.
#ifndef TESTS_ZU3D_FRAMEWORK_SHELLTESTSUPPORT_H
#define TESTS_ZU3D_FRAMEWORK_SHELLTESTSUPPORT_H

#include <framework/App.h>
#include <framework/AppController.h>
#include <framework/OSInterface.h>
#include <platform/headless.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

using ConfigureHook = std::function<void(framework::App::Configuration&, framework::OSInterface&)>;
using InitHook = std::function<framework::App*(framework::OSInterface*, gr::Context*)>;

/// What framework::configure and framework::init of this program do: the hooks set
/// here, or nothing (configure) and an error (init) when none is set.
void setHooks(ConfigureHook configure, InitHook init);
void clearHooks();

/// An App that writes each call it gets into a log, and can be told to throw, quit or
/// draw in its frames.
class RecordingApp : public framework::App {
 public:
  RecordingApp(framework::OSInterface* os, std::vector<std::string>& log) : App(os), m_log(log) {}
  ~RecordingApp() override;

  void update(float dt, gr::Context* context, int flag) override;
  void keyDown(KeyType key) override;
  void keyUp(KeyType key) override;
  void orientationChanged() override;
  void mouseMove(int x, int y) override;
  void touchBegan(const framework::TouchEvent& touch) override;
  void touchMoved(const framework::TouchEvent& touch) override;
  void touchEnded(const framework::TouchEvent& touch) override;
  void activate(bool active) override;
  bool activateAudio(bool active) override;
  framework::Overlay* overlay() override { return overlayToUse; }

  framework::Overlay* overlayToUse = nullptr;  // what overlay() answers; borrowed
  std::vector<float> steps;       // every frame's dt
  bool logFrames = false;         // whether frames write "update" into the log
  bool throwOnEvents = false;     // activation, audio and touches throw lang::Exception
  gr::Context* lastContext = nullptr;
  int lastFlag = 0;
  // What the next frame does, once.
  enum { NOTHING, THROW_ENGINE, THROW_OTHER, QUIT } nextFrame = NOTHING;
  std::string engineMessage = "boom 7";  // the message THROW_ENGINE throws
  // A frame that throws first fills the screen with this colour, queued as the game's 2D
  // drawing is (0: it throws before drawing).
  std::uint32_t fillBeforeThrow = 0;
  int quitCode = 0;
  // What every frame does: clear the screen to this colour (0: leave it) and present.
  std::uint32_t clearColor = 0;
  // With clearColor: a 20x20 square of this colour centred on the last mouse position.
  std::uint32_t cursorColor = 0;

 private:
  std::vector<std::string>& m_log;
  int m_mouseX = -1;
  int m_mouseY = -1;
};

/// The shell launched on the headless back end with a RecordingApp.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest();
  ~ShellTest() override;

  /// Installs hooks that record "configure" and "init" in the log and make a
  /// RecordingApp; then launches (didFinishLaunching, didBecomeActive).
  void launch();
  /// The shell's App.
  RecordingApp& app() { return *m_app; }
  /// The log from the first call on, and then cleared.
  std::vector<std::string> takeLog();

  zutest::TempFolder m_folder;
  std::vector<std::string> m_log;
  RecordingApp* m_app = nullptr;
  /// Configure hook's change to the record, run after it logged.
  std::function<void(framework::App::Configuration&)> m_configure;
  AppController m_controller;                  // outlives the application
  platform::HeadlessApplication m_application; // its end tears the controller down
};

}  // namespace shelltest

#endif
