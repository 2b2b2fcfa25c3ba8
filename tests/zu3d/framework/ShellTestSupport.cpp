/*
 * Routes the framework::configure and framework::init hooks that the shell calls through two
 * file-scope std::function slots, which setHooks fills and clearHooks empties. ShellTest::launch
 * fills them with lambdas that log "configure" and "init" into the fixture's log and build a
 * RecordingApp sharing that same log vector, then launches the headless application. RecordingApp
 * appends one line per call it receives, and its update carries out the one-shot nextFrame action
 * and the optional clear, cursor and present. The hooks have to be set before launching, because
 * init throws while its slot is empty.
 */
#include "ShellTestSupport.h"

#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <platform/files.h>
#include <platform/folders.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace shelltest {

namespace {

ConfigureHook s_configure;
InitHook s_init;

// The printf format attribute lets the compiler check each call's arguments against its format
// string.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char* format, ...) {
  // Output longer than 255 characters is cut off by vsnprintf, which keeps the buffer terminated.
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

void setHooks(ConfigureHook configure, InitHook init) {
  s_configure = std::move(configure);
  s_init = std::move(init);
}

void clearHooks() {
  s_configure = nullptr;
  s_init = nullptr;
}

// ---- RecordingApp ---------------------------------------------------------------------

RecordingApp::~RecordingApp() { m_log.push_back("~App"); }

void RecordingApp::update(float dt, gr::Context* context, int flag) {
  steps.push_back(dt);
  if (logFrames) m_log.push_back("update");
  lastContext = context;
  lastFlag = flag;
  // nextFrame is reset before the action runs, so a THROW or QUIT happens in exactly one frame
  // even when it leaves update by an exception.
  int next = nextFrame;
  nextFrame = NOTHING;
  // The fill is queued only for frames that are about to throw; fillBeforeThrow 0 skips it.
  if (fillBeforeThrow && (next == THROW_ENGINE || next == THROW_OTHER)) {
    context->getRenderState2D() = gr::RenderState2D();
    context->fillRect2D(fillBeforeThrow, 0, 0, context->width(), context->height());
  }
  switch (next) {
    case THROW_ENGINE:
      lang::throwError(lang::Exception(lang::Format("{0}", lang::String(engineMessage.c_str()))));
    case THROW_OTHER:
      throw std::runtime_error("not an engine exception");
    case QUIT:
      quit(quitCode);
      break;
    default:
      break;
  }
  if (clearColor) {
    gr::Context::RenderScene scene(context);
    context->clear(clearColor, true, true, true);
    // The mouse coordinates start at -1, so the cursor is drawn only after a mouseMove. A mouse at
    // 50,40 gives a square from 40,30 to 60,50.
    if (cursorColor && m_mouseX >= 0) {
      gr::RenderState2D& state = context->getRenderState2D();
      state = gr::RenderState2D();
      context->fillRect2D(cursorColor, m_mouseX - 10, m_mouseY - 10, 20, 20);
    }
  }
  // present runs after the RenderScene object above has gone out of scope.
  if (clearColor) context->present();
}

void RecordingApp::keyDown(KeyType key) {
  // The "was" part is whatever isKeyDown reports at the moment the shell calls in.
  m_log.push_back(text("keyDown %s (was %s)", toString(key), isKeyDown(key) ? "down" : "up"));
}

void RecordingApp::keyUp(KeyType key) {
  m_log.push_back(text("keyUp %s (was %s)", toString(key), isKeyDown(key) ? "down" : "up"));
}

void RecordingApp::orientationChanged() { m_log.push_back("orientationChanged"); }

void RecordingApp::mouseMove(int x, int y) {
  m_mouseX = x;
  m_mouseY = y;
  m_log.push_back(text("mouseMove %d,%d", x, y));
}

void RecordingApp::touchBegan(const framework::TouchEvent& touch) {
  m_log.push_back(text("touchBegan %lu %d,%d", static_cast<unsigned long>(touch.id), touch.x, touch.y));
  // Throwing before App::touchBegan means the failed touch never enters the base class's touch
  // list.
  if (throwOnEvents) lang::throwError(lang::Exception(lang::Format("touch failed")));
  App::touchBegan(touch);
}

void RecordingApp::touchMoved(const framework::TouchEvent& touch) {
  m_log.push_back(text("touchMoved %lu %d,%d", static_cast<unsigned long>(touch.id), touch.x, touch.y));
  App::touchMoved(touch);
}

void RecordingApp::touchEnded(const framework::TouchEvent& touch) {
  m_log.push_back(text("touchEnded %lu %d,%d", static_cast<unsigned long>(touch.id), touch.x, touch.y));
  App::touchEnded(touch);
}

void RecordingApp::activate(bool active) {
  m_log.push_back(text("activate %d", active));
  App::activate(active);
  // This throws only after App::activate has run, so the base class's activation work is already
  // done.
  if (throwOnEvents) lang::throwError(lang::Exception(lang::Format("activate failed")));
}

bool RecordingApp::activateAudio(bool active) {
  m_log.push_back(text("activateAudio %d", active));
  if (throwOnEvents) lang::throwError(lang::Exception(lang::Format("audio failed")));
  return true;
}

// ---- ShellTest ----------------------------------------------------------------------

ShellTest::ShellTest() {
  // Pixels must not depend on the machine's GPU.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Errors from makeFolders are not checked; both folders live inside the fixture's temporary
  // folder.
  std::string error;
  platform::makeFolders(m_folder / "bundle", error);
  platform::makeFolders(m_folder / "documents", error);
  platform::setBundlePath(m_folder / "bundle");
  platform::setDocumentsPath(m_folder / "documents");
}

ShellTest::~ShellTest() {
  // The application is finished while the hooks still point at this fixture. The slots are emptied
  // afterwards because the lambdas capture this and must not outlive it.
  m_application.finish();
  clearHooks();
}

void ShellTest::launch() {
  setHooks(
      [this](framework::App::Configuration& config, framework::OSInterface&) {
        m_log.push_back("configure");
        if (m_configure) m_configure(config);
      },
      [this](framework::OSInterface* os, gr::Context*) -> framework::App* {
        m_log.push_back("init");
        // m_app keeps a plain pointer to the App handed back to the shell.
        m_app = new RecordingApp(os, m_log);
        return m_app;
      });
  m_application.launch(m_controller);
}

std::vector<std::string> ShellTest::takeLog() {
  std::vector<std::string> log;
  // Swapping hands back everything logged so far and leaves m_log empty in a single step.
  log.swap(m_log);
  return log;
}

}  // namespace shelltest

// The application's hooks, as this test program defines them.
namespace framework {

// With no hook set, configure leaves the configuration unchanged.
void configure(App::Configuration& config, OSInterface& os) {
  if (shelltest::s_configure) shelltest::s_configure(config, os);
}

// init has nothing to fall back on and throws when no hook is set.
App* init(OSInterface* os, gr::Context* context) {
  if (!shelltest::s_init) lang::throwError(lang::Exception(lang::Format("No application in this test")));
  return shelltest::s_init(os, context);
}

}  // namespace framework
