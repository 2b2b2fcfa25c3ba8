/*
 * Holds one App's input state (which keys are down and the touches in progress), its quit request
 * and its data path, and publishes the App through GlobalStorage so App::get can find it. Input
 * hooks do nothing by default. The touch hooks keep the touch list, and setKeyDown stores the key
 * state, so a subclass that overrides them must keep that bookkeeping itself. deleteApp ends the
 * global App and also empties the roots of the app-data streams.
 */
#include <framework/App.h>

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/GlobalStorage.h>

#include <framework/OSInterface.h>

namespace framework {

// Indexed directly by KeyType, so its entries must stay in the enum's order; toString returns ""
// for any code that isKeyCode rejects.
const char* const s_keysz[App::KEY_COUNT] = {
    "NONE",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN", "SHIFT", "CONTROL", "TAB",
    "SPACE", "BACKSPACE", "PAUSE", "ESCAPE",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LEFT", "RIGHT", "UP", "DOWN",
    "LBUTTON", "MBUTTON", "RBUTTON",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "MULTIPLY", "ADD", "SUBTRACT", "DIVIDE",
    "LEFTSOFT", "RIGHTSOFT", "MIDDLE", "ASTERISK", "HASH", "CLEAR", "EDIT", "SEND",
    "VOLUME_UP", "VOLUME_DOWN",
    "KEY_GAMING_A", "KEY_GAMING_B",
};

namespace {

// Guards every index into m_keyDown and s_keysz: a negative key or KEY_COUNT itself fails, so
// setKeyDown ignores it and isKeyDown reports false.
bool isKeyCode(App::KeyType key) { return key >= 0 && key < App::KEY_COUNT; }

}  // namespace

App::Configuration::Configuration()
    : width(0),
      height(0),
      bits(0),
      fullscreen(false),
      depthbuffer(false),
      stencilbuffer(false),
      captureMouse(false),
      iconResourceID(0),
      usedShaders(nullptr),
      usedParticles(nullptr),
      idleTime(1),
      debugMemoryAllocs(false),
      orientation(0),
      framerate(60) {}

// A new App becomes the one App::get returns, replacing any App registered before it.
App::App(OSInterface* os) : m_os(os), m_dataPath(lang::String("")), m_quit(false), m_exitCode(0) {
  for (bool& down : m_keyDown) down = false;
  lang::GlobalStorage::sm_instance.m_app = this;
}

// The slot is cleared only while it still names this App, so destroying an older App leaves a
// newer registered one reachable.
App::~App() {
  if (lang::GlobalStorage::sm_instance.m_app == this) lang::GlobalStorage::sm_instance.m_app = nullptr;
}

void App::keyDown(KeyType) {}

void App::keyUp(KeyType) {}

void App::orientationChanged() {}

void App::resolutionChanged() {}

void App::mouseMove(int, int) {}

void App::mouseWheel(int) {}

void App::touchBegan(const TouchEvent& touch) { m_touches.add(touch); }

// Touches are matched by id; a move for an id that never began is dropped, and only the first
// matching entry changes.
void App::touchMoved(const TouchEvent& touch) {
  for (int i = 0; i < m_touches.size(); ++i) {
    if (m_touches[i].id == touch.id) {
      m_touches[i] = touch;
      return;
    }
  }
}

void App::touchEnded(const TouchEvent& touch) {
  for (int i = 0; i < m_touches.size(); ++i) {
    if (m_touches[i].id == touch.id) {
      m_touches.remove(i);
      return;
    }
  }
}

// Gaining or losing focus alike forgets held keys and touches, so after a switch isKeyDown is
// false for every key until new input arrives.
void App::activate(bool) {
  for (bool& down : m_keyDown) down = false;
  m_touches.resize(0);
}

bool App::activateAudio(bool) { return true; }

void App::quit(int exitCode) {
  m_quit = true;
  m_exitCode = exitCode;
}

void App::setKeyDown(KeyType key, bool down) {
  if (isKeyCode(key)) m_keyDown[key] = down;
}

bool App::isKeyDown(KeyType key) const { return isKeyCode(key) && m_keyDown[key]; }

const char* App::toString(KeyType key) { return isKeyCode(key) ? s_keysz[key] : ""; }

void App::setDataPath(const lang::String& path) { m_dataPath = io::PathName(path); }

// Joins the platform's default data path, the path given to setDataPath, and name, in that order,
// through io::PathName.
lang::String App::path(const lang::String& name) const {
  io::PathName base(m_os->getDefaultDataPath(), lang::String(m_dataPath.m_path));
  io::PathName tail(name);
  return io::PathName(lang::String(base.m_path), lang::String(tail.m_path)).m_path;
}

App* App::get() { return lang::GlobalStorage::sm_instance.m_app; }

bool App::initialized() { return get() != nullptr; }

void App::deleteApp() {
  if (App* app = get()) {
    delete app;
    lang::GlobalStorage::sm_instance.m_app = nullptr;
  }
  // The stream roots are emptied even when no App exists.
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
}

}  // namespace framework
