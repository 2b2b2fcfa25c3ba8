/*
 * Drives one in-process launch of the sample game for tests. The constructor prepares the
 * environment, folders and settings, launches the application and then captures the Lua
 * interpreter through a native callback. Later calls move a fake clock frame by frame, inject
 * touches, and run or evaluate Lua in the captured state. run, eval and number need that capture,
 * so they only work after construction has finished.
 */
#include "SampleTestSupport.h"

#include <framework/MyEAGLView.h>
#include <io/ByteArrayInputStream.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <platform/files.h>
#include <platform/folders.h>
#include <platform/urlconnection.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace sampletest {

namespace {

// The touch's identifier: any non-zero word, the same from begin to end.
const std::uintptr_t FINGER = 1;

// The view of the game's landscape screen: the view is portrait, 320 x 480, and the
// game (orientation 1) reads a view point (vx, vy) as the screen point (vy, 320 - vx).
platform::Touch viewTouch(int x, int y) { return platform::Touch{FINGER, float(320 - y), float(x)}; }

}  // namespace

// Both folders are built from the compile-time ZU_SAMPLE_DIR, so they only exist after the build
// has made them.
std::string looseBundle() { return std::string(ZU_SAMPLE_DIR) + "/loose"; }
std::string bundledBundle() { return std::string(ZU_SAMPLE_DIR) + "/bundled"; }

SampleGame::SampleGame(const std::string& bundle, const std::string& documents) {
  // Pixels must not depend on the machine's GPU; no test reaches a sound device.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // The last argument 0 keeps any value already in the environment, so a caller can still choose
  // other drivers.
  setenv("ALSOFT_DRIVERS", "null", 0);
  // The seed is set before launch, so every instance, a relaunch included, starts from the same
  // random sequence.
  std::srand(1);
  std::string error;
  // If the folder cannot be made, construction stops with that error before any settings are read.
  if (!platform::makeFolders(documents, error)) throw std::runtime_error(error);
  io::Settings::instance().loadFiles(bundle.c_str(), documents.c_str());
  platform::setBundlePath(bundle);
  platform::setDocumentsPath(documents);
  m_application.launch(m_controller);

  // The interpreter, reached once through a native function called from Lua.
  game().registerLuaMethod("sampleTestState", this, &SampleGame::grabState);
  // This call reaches grabState, which sets m_state; without it, run and eval would have no
  // interpreter.
  game().call("sampleTestState");
}

SampleGame::~SampleGame() {
  m_application.finish();
  io::Settings::instance().clear();
}

// Keeps the state handed to the native call, so run can compile code in it later.
int SampleGame::grabState(lua::LuaState* state) {
  m_state = state;
  return 0;
}

// The cast is unchecked and assumes the controller's app is a GameApp.
GameApp& SampleGame::app() { return *static_cast<GameApp*>(m_controller.app()); }

// Before each frame it checks that the game is still updating or showing its overlay, and that no
// termination was requested. The fake clock then advances by seconds rounded to microseconds: 1/60
// s gives llround(16666.7) = 16667. It returns false as soon as the game stops; the last check
// reports the state after the final frame.
bool SampleGame::frames(int count, double seconds) {
  auto running = [this] {
    return (m_controller.isUpdating() || m_controller.isRunningOverlay()) && !m_application.terminationRequested();
  };
  for (int i = 0; i < count; ++i) {
    if (!running()) return false;
    m_application.advanceTimeMicros(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
    if (!m_application.pumpFrame(5000)) return false;
  }
  return running();
}

bool SampleGame::framesUntil(const std::function<bool()>& done, int limit, double seconds) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    // The game's clock is fake but network I/O is real, so a short real sleep lets open
    // connections make progress.
    if (platform::URLConnection::activeCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // When the game stops, the condition still decides the result.
    if (!frames(1, seconds)) return done();
  }
  return done();
}

// The condition is Lua, compared as text with "true". Unlike the other overload, a stopped game
// gives false.
bool SampleGame::framesUntil(const std::string& condition, int limit, double seconds) {
  for (int i = 0; i < limit; ++i) {
    if (eval(condition) == "true") return true;
    if (!frames(1, seconds)) return false;
  }
  return eval(condition) == "true";
}

// Phase 0 begins a touch, 1 moves it and any other value ends it. Landscape (130, 100) becomes
// view point (220, 130).
void SampleGame::touch(int phase, int x, int y) {
  const std::vector<platform::Touch> touches{viewTouch(x, y)};
  switch (phase) {
    case 0: m_application.touchesBegan(touches); break;
    case 1: m_application.touchesMoved(touches); break;
    default: m_application.touchesEnded(touches); break;
  }
}

void SampleGame::touchDown(int x, int y) {
  touch(0, x, y);
  m_down = true;
}

void SampleGame::touchMove(int x, int y) { touch(1, x, y); }

void SampleGame::touchUp(int x, int y) {
  touch(2, x, y);
  m_down = false;
}

// The frame after each step lets the game see down and up in separate frames.
void SampleGame::tap(int x, int y) {
  touchDown(x, y);
  frames(1);
  touchUp(x, y);
  frames(1);
}

// Takes view coordinates as they are, with no landscape conversion.
void SampleGame::tapView(float x, float y) {
  const std::vector<platform::Touch> touches{platform::Touch{FINGER, x, y}};
  m_application.touchesBegan(touches);
  frames(1);
  m_application.touchesEnded(touches);
  frames(1);
}

// Integer steps truncate: 100 to 60 in 6 steps gives 94 first. The last step lands exactly on the
// end point, and with steps 0 no move is sent.
void SampleGame::drag(int x0, int y0, int x1, int y1, int steps) {
  touchDown(x0, y0);
  frames(1);
  for (int i = 1; i <= steps; ++i) {
    touchMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    frames(1);
  }
  touchUp(x1, y1);
  frames(1);
}

void SampleGame::run(const std::string& code) {
  io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
  m_state->compile(&in, static_cast<int>(code.size()), lang::String("sample test"), &game());
}

// The text is spliced in as is, so expression must be a single Lua expression. nil reads back as
// "nil".
std::string SampleGame::eval(const std::string& expression) {
  run("sampleTestResult = _G.tostring(" + expression + ")");
  const lang::String result = game().getString("sampleTestResult");
  return std::string(result.data(), static_cast<std::size_t>(result.length()));
}

double SampleGame::number(const std::string& expression) {
  const std::string value = eval(expression);
  char* end = nullptr;
  const double n = std::strtod(value.c_str(), &end);
  // Only fully consumed text counts: "12.5" gives 12.5, while "nil" or "" throws.
  if (value.empty() || *end) throw std::runtime_error(expression + " is not a number: " + value);
  return n;
}

framework::Screenshot SampleGame::screenshot() {
  return framework::takeScreenshot(*m_controller.contentView(), m_application.statusBarOrientation());
}

// Pictures of different sizes count as wholly different. Alpha is ignored. With tolerance 24,
// channel differences of 10, 30 and 5 count the pixel, because 30 > 24.
double differingShare(const framework::Screenshot& a, const framework::Screenshot& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    differing += largest > tolerance;
  }
  return double(differing) / double(a.rgba.size() / 4);
}

}  // namespace sampletest
