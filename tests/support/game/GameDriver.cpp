/*
 * Drives the game application headlessly. launch starts the application over the controller, then
 * obtains the game's Lua interpreter by registering grabState as a Lua method and calling it once,
 * which stores the LuaState pointer; run, eval and number need that pointer and so work only after
 * launch. frame calls the optional before-frame hook, moves the headless clock and pumps one
 * frame; frames, both framesUntil overloads and tapView build on it and stop once it reports
 * false. The destructor calls finish, which does nothing unless a launch is still open.
 */
#include "GameDriver.h"

#include "../Frames.h"

#include <framework/MyEAGLView.h>
#include <io/ByteArrayInputStream.h>
#include <lua/LuaState.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace zutest {

GameDriver::~GameDriver() { finish(); }

void GameDriver::launch() {
  m_application.launch(m_controller);
  m_launched = true;
  // The interpreter, reached once through a native function called from Lua.
  game().registerLuaMethod("testDriverState", this, &GameDriver::grabState);
  game().call("testDriverState");
}

void GameDriver::finish() {
  if (!m_launched) return;
  m_launched = false;
  m_application.finish();
}

int GameDriver::grabState(lua::LuaState* state) {
  m_state = state;
  return 0;
}

bool GameDriver::running() const {
  return (loopRunning() || interfaceRunning()) && !quitRequested();
}

bool GameDriver::frame(double seconds) {
  if (!running()) return false;
  if (m_beforeFrame) m_beforeFrame(seconds);
  // Seconds become whole microseconds: the default 1/30 s is 33333, so thirty default frames move
  // the clock 999990 microseconds, just short of a second.
  m_application.advanceTimeMicros(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
  return m_application.pumpFrame(5000);
}

bool GameDriver::frames(int count, double seconds) {
  for (int i = 0; i < count; ++i)
    if (!frame(seconds)) return false;
  // Checked again after the last frame, so a frame that made the game quit or stopped its loop
  // still yields false.
  return running();
}

bool GameDriver::framesUntil(const std::function<bool()>& done) {
  return zutest::framesUntil(done, [this] { return frame(); });
}

bool GameDriver::framesUntil(const std::string& condition, int limit, double seconds) {
  for (int i = 0; i < limit; ++i) {
    // eval gives tostring's text, so only the Lua value true matches; a condition already true
    // costs no frame, and after limit frames it is checked once more.
    if (eval(condition) == "true") return true;
    if (!frame(seconds)) return false;
  }
  return eval(condition) == "true";
}

void GameDriver::tapView(float x, float y) {
  // Touch id 1; a frame runs between down and up so the game sees the press before the release.
  const std::vector<platform::Touch> touches{platform::Touch{1, x, y}};
  m_application.touchesBegan(touches);
  frame();
  m_application.touchesEnded(touches);
  frame();
}

void GameDriver::run(const std::string& code) {
  // m_state is set only by the grabState call made during launch.
  if (!m_state) throw std::logic_error("the game is not launched");
  io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
  m_state->compile(&in, static_cast<int>(code.size()), lang::String("test"), &game());
}

std::string GameDriver::eval(const std::string& expression) {
  // The value is stored in the game's table as testDriverResult and read back with getString.
  run("testDriverResult = _G.tostring(" + expression + ")");
  const lang::String result = game().getString("testDriverResult");
  return std::string(result.data(), static_cast<std::size_t>(result.length()));
}

double GameDriver::number(const std::string& expression) {
  const std::string value = eval(expression);
  char* end = nullptr;
  const double n = std::strtod(value.c_str(), &end);
  // Rejects text strtod cannot use whole: "nil" leaves end at 'n', and "12abc" leaves it at 'a',
  // so both throw.
  if (value.empty() || *end) throw std::runtime_error(expression + " is not a number: " + value);
  return n;
}

framework::Screenshot GameDriver::screenshot() {
  return framework::takeScreenshot(*m_controller.contentView(), m_application.statusBarOrientation());
}

}  // namespace zutest
