// The game application: the shell's two hooks, the start-up sequence, the frame, the
// input hooks and the audio pause.
#include <GameApp.h>

#include <GameLog.h>
#include <GameLua.h>
#include <GameRatingPrompt.h>
#include <GameVeltra.h>

#include <audio/AudioOutput.h>
#include <framework/OSInterface.h>
#include <game/LuaResources.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <gr/GraphicsException.h>
#include <io/FileNotFoundException.h>
#include <io/Settings.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <math/float3.h>
#include <pf/Accelerometer.h>
#include <ui/WindowHost.h>

#include <cmath>
#include <exception>
#include <string>

#include <sys/stat.h>

namespace {

// The data directory and its folders, named by configure and published to the scripts
// by the constructor, which then empties them.
lang::String s_datapath;
lang::String s_imagePath;
lang::String s_fontPath;
lang::String s_audioPath;
lang::String s_localizationPath;
lang::String s_levelPath;
lang::String s_scriptPath;
lang::String s_deviceModel;
bool s_liteVersion = false;

const float MIN_ZOOM = 0.01f;
const float MAX_ZOOM = 100.f;

float clampZoom(float zoom) {
  if (!(zoom >= MIN_ZOOM)) return MIN_ZOOM;  // NaN included
  if (zoom > MAX_ZOOM) return MAX_ZOOM;
  return zoom;
}

float clampVolume(float v) {
  if (!(v >= 0.f)) return 0.f;  // NaN included
  if (v > 1.f) return 1.f;
  return v;
}

float distance(const framework::TouchEvent& a, const framework::TouchEvent& b) {
  const float dx = float(a.x) - float(b.x);
  const float dy = float(a.y) - float(b.y);
  return std::sqrt(dy * dy + dx * dx);
}

}  // namespace

// ---- The shell's hooks -----------------------------------------------------------------

void framework::configure(App::Configuration& config, OSInterface&) {
  config.orientation = 1;
  config.width = 320;
  config.height = 480;
  s_datapath = "data_iphone";
  s_imagePath = "images";
  s_fontPath = "fonts";
  s_audioPath = "audio";
  s_localizationPath = "localization";
  s_levelPath = "levels";
  s_scriptPath = "scripts";
  s_deviceModel = "iphone";
  s_liteVersion = true;
}

framework::App* framework::init(OSInterface* os, gr::Context* context) { return new GameApp(context, os); }

// ---- Life -----------------------------------------------------------------------------

GameApp::GameApp(gr::Context* context, framework::OSInterface* os)
    : framework::App(os),
      m_zoom(1.f),
      m_previousZoom(1.f),
      m_zooming(false),
      m_initialDistance(0.f),
      m_initialScale(1.f),
      m_playingWhenDeactivate(false),
      m_audioOffCount(0) {
  for (int i = 0; i < KEY_COUNT; ++i) m_pressedLatch[i] = m_releasedLatch[i] = false;

  // The application's first window, over the game: the social client lays its views
  // into it. A context it cannot draw into leaves the game without it.
  try {
    m_windowHost.reset(new ui::WindowHost(context));
    m_windowHost->setEscapeHandler([] { GameVeltra::playerClosed(); });
  } catch (const gr::GraphicsException&) {
    GameLog("No window for the social client's interface");
  }

  m_luaState = new lua::LuaState();
  m_accelerometer = new pf::Accelerometer();
  m_luaResources = new game::LuaResources(m_luaState, context);

  setDataPath(s_datapath);
  // Without its data folder nothing of the game can start; say so, rather than let the
  // first missing file or key (its settings live beside it) tell a less useful story.
  const lang::String folder = path("");
  struct stat info;
  if (::stat(std::string(folder.data(), std::size_t(folder.length())).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    lang::throwError(io::FileNotFoundException(lang::Format("Data folder {0} not found", folder)));
  context->setShaderPath(path("shaders/"));
  m_luaResources->setPath(path(""));

  // Packed data files: only a whole index is installed.
  try {
    m_bundle = new io::FileBundle();
    m_bundle->parseIndex(path("bundleIndex.idx"), path(""));
    io::FileInputStream::sm_fileBundle = m_bundle;
  } catch (const lang::Throwable&) {
    lang::Debug::printf("Can't find bundle, using files directly...\n");
    m_bundle = nullptr;
  }

  // The destructor does not run for a constructor that throws, and the redirect must
  // not outlive the bundle.
  try {
    m_gameLua = new GameLua(this, m_luaResources->getResources(), m_luaState, context);

    m_gameLua->setString("imagePath", s_imagePath);
    m_gameLua->setString("fontPath", s_fontPath);
    m_gameLua->setString("audioPath", s_audioPath);
    m_gameLua->setString("localizationPath", s_localizationPath);
    m_gameLua->setString("levelPath", s_levelPath);
    m_gameLua->setString("scriptPath", s_scriptPath);
    m_gameLua->setString("deviceModel", s_deviceModel);
    m_gameLua->setBoolean("isLiteVersion", s_liteVersion);

    m_gameLua->loadLuaFile(s_scriptPath + "/starLimits.lua", "starTable");
    m_gameLua->loadLuaFile(s_scriptPath + "/" + s_deviceModel + "/leaderboards.lua", "leaderboards");
    m_gameLua->loadLuaFile(s_scriptPath + "/" + s_deviceModel + "/achievements.lua", "");
    m_gameLua->compile(path(s_scriptPath + "/gamelogic.lua"));

    s_datapath = "";
    s_imagePath = "";
    s_fontPath = "";
    s_audioPath = "";
    s_localizationPath = "";
    s_levelPath = "";
    s_scriptPath = "";
    s_deviceModel = "";

    for (int i = 0; i < KEY_COUNT; ++i) m_pressedLatch[i] = m_releasedLatch[i] = false;
    for (int i = 0; i < KEY_COUNT; ++i) {
      const char* name = toString(KeyType(i));
      m_gameLua->keyPressedTable().setBoolean(name, false);
      m_gameLua->keyReleasedTable().setBoolean(name, false);
      m_gameLua->keyHoldTable().setBoolean(name, false);
    }

    m_gameLua->createAssets();

    // The saved volume, when the highscores hold a number there (exactly: a numeric
    // string does not count).
    if (m_gameLua->isTable("highscores")) {
      const lua::LuaTable highscores = m_gameLua->getTable("highscores");
      bool isNumber = false;
      {
        lua::LuaStackRestore guard(m_luaState.ptr());
        highscores.pushMember("volume");
        isNumber = m_luaState->type(-1) == lua::LuaState::TYPE_NUMBER;
      }
      if (isNumber) m_luaResources->setMasterVolume(clampVolume(highscores.getNumber("volume")));
    }

    m_accelerometer->start();

    GameRatingPrompt::appStarted();
    // The edition's identity towards the social service: deployment settings, never
    // written anywhere by the game.
    const lang::String appId = io::Settings::instance().getString("app_id");
    const lang::String appSecret = io::Settings::instance().getString("app_secret");
    GameVeltra::init(std::string(appId.data(), std::size_t(appId.length())).c_str(),
                     std::string(appSecret.data(), std::size_t(appSecret.length())).c_str());
  } catch (...) {
    if (io::FileInputStream::sm_fileBundle == m_bundle) io::FileInputStream::sm_fileBundle = nullptr;
    throw;
  }
}

GameApp::~GameApp() {
  GameVeltra::forgetApp(this);
  s_datapath = "";
  m_luaResources = nullptr;
  m_accelerometer = nullptr;
  m_gameLua = nullptr;  // saves the settings
  m_luaState = nullptr;
  if (io::FileInputStream::sm_fileBundle == m_bundle) io::FileInputStream::sm_fileBundle = nullptr;
  m_bundle = nullptr;
  m_windowHost.reset();
}

GameLua* GameApp::getGameLua() const { return m_gameLua; }

framework::Overlay* GameApp::overlay() { return m_windowHost.get(); }

// ---- The frame -------------------------------------------------------------------------

void GameApp::update(float dt, gr::Context* context, int) {
  pinchZoom();
  publishLeftButton();
  volumeKeys();
  flipOrientation(context);
  {
    gr::Context::RenderScene scene(context);
    context->clear(m_gameLua->getBGColor(), true, true, true);
    m_gameLua->update(dt);
  }
  // The social client's views lie over the game.
  if (m_windowHost) m_windowHost->drawFrame();
  context->present();
  context->statistics().reset();
}

// Exactly two touches zoom by the ratio of their distance to the distance they started
// at. A pinch starts only once the two are apart, so the ratio never divides by zero.
void GameApp::pinchZoom() {
  const lang::Array<framework::TouchEvent>& list = touches();
  if (list.size() != 2) {
    m_zooming = false;
    return;
  }
  const float d = distance(list[0], list[1]);
  if (!m_zooming) {
    if (!(d > 0.f)) return;
    m_zooming = true;
    m_initialDistance = d;
    m_initialScale = m_zoom;
  }
  m_zoom = clampZoom(d / m_initialDistance * m_initialScale);
}

void GameApp::publishLeftButton() {
  m_gameLua->keyPressedTable().setBoolean("LBUTTON", m_pressedLatch[LBUTTON]);
  m_gameLua->keyReleasedTable().setBoolean("LBUTTON", m_releasedLatch[LBUTTON]);
  m_gameLua->keyHoldTable().setBoolean("LBUTTON", isKeyDown(LBUTTON));
  m_pressedLatch[LBUTTON] = false;
  m_releasedLatch[LBUTTON] = false;
}

// The scripts set these entries themselves; the native side reads them strictly and
// never resets them.
void GameApp::volumeKeys() {
  lua::LuaTable& pressed = m_gameLua->keyPressedTable();
  if (pressed.getBoolean("VOLUME_UP") || pressed.getBoolean("ADD")) changeVolume(0.1f);
  if (pressed.getBoolean("VOLUME_DOWN") || pressed.getBoolean("SUBTRACT")) changeVolume(-0.1f);
}

void GameApp::changeVolume(float step) {
  const float v = clampVolume(m_luaResources->getMasterVolume() + step);
  m_luaResources->setMasterVolume(v);
  m_gameLua->getTable("highscores").setNumber("volume", v);
}

// Holding the device the other way round turns the landscape screen over.
void GameApp::flipOrientation(gr::Context* context) {
  const float y = m_accelerometer->getDataFiltered().y;
  const gr::Context::OrientationType current = context->orientation();
  if (current == gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT && y > 0.75f) {
    m_os->setOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT);
    GameVeltra::lockToOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT);
  } else if (current != gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT && y <= -0.75f) {
    m_os->setOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
    GameVeltra::lockToOrientation(gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
  }
}

// ---- Input and activation --------------------------------------------------------------

// Codes outside the key table are ignored rather than written past the latches.
void GameApp::keyDown(KeyType key) {
  if (key >= 0 && key < KEY_COUNT) m_pressedLatch[key] = true;
}

void GameApp::keyUp(KeyType key) {
  if (key >= 0 && key < KEY_COUNT) m_releasedLatch[key] = true;
}

void GameApp::mouseMove(int x, int y) {
  if (!m_gameLua) return;
  m_gameLua->cursorTable().setNumber("x", float(x));
  m_gameLua->cursorTable().setNumber("y", float(y));
}

void GameApp::mouseWheel(int delta) {
  m_previousZoom = m_zoom;
  float step = m_zoom < 1.f ? 0.1f : 0.2f;
  if (isKeyDown(SHIFT)) step *= 0.05f;
  if ((delta < 0 && m_zoom > MIN_ZOOM) || (delta > 0 && m_zoom < MAX_ZOOM)) m_zoom += float(delta) * step;
  m_zoom = clampZoom(m_zoom);
  if (m_gameLua) m_gameLua->cursorTable().setNumber("wheel", float(delta));
}

void GameApp::activate(bool active) {
  framework::App::activate(active);
  if (m_gameLua) m_gameLua->activate(active);
  if (m_accelerometer) {
    if (active) {
      m_accelerometer->start();
    } else {
      m_accelerometer->stop();
    }
  }
}

// The sound can be off for more than one reason at a time: an audio interruption while
// the social client's interface is open, a script that closes the interface from the
// interface's own callback. It comes back when the last of them ends, and only when it
// played before the first began.
bool GameApp::activateAudio(bool active) {
  game::Resources* resources = m_luaResources->getResources();
  if (!active) {
    if (m_audioOffCount++ == 0) m_playingWhenDeactivate = resources->getAudioOutput() && resources->getAudioOutput()->isStarted();
    resources->stopAudioInput();
    resources->stopAudioOutput();
    return true;
  }
  if (m_audioOffCount > 0 && --m_audioOffCount > 0) return true;
  bool result = true;
  if (m_playingWhenDeactivate && resources->getAudioOutput()) result = resources->startAudioOutput();
  if (resources->getAudioInput()) resources->startAudioInput();
  return result;
}
