// The game's application object: what the shell drives every frame, and the owner of
// the interpreter, the accelerometer, the resources, the file bundle and GameLua.
#ifndef GAMEAPP_H
#define GAMEAPP_H

#include <framework/App.h>
#include <lang/Ptr.h>

#include <memory>

namespace game {
class LuaResources;
}
namespace gr {
class Context;
}
namespace io {
class FileBundle;
}
namespace lua {
class LuaState;
}
namespace pf {
class Accelerometer;
}
namespace ui {
class WindowHost;
}
class GameLua;

/// The game application.
///
/// The constructor builds the whole game from the data directory that
/// framework::configure named: the window the social client's views go into, the
/// interpreter, the resources ("res"), the file bundle, GameLua, the data tables, the
/// main script, the start-up assets; then it tells the rating prompt of the launch and
/// starts the social client with the settings "app_id" and "app_secret". A data file
/// that cannot be read, decrypted or run ends the process with "ERROR: <message>" on
/// the standard output and a non-zero exit code.
///
/// The context and the OS interface are borrowed from the shell and outlive the App.
/// Main thread only.
class GameApp : public framework::App {
 public:
  GameApp(gr::Context* context, framework::OSInterface* os);
  /// Saves the settings (through GameLua) and frees the game; the file bundle stops
  /// serving file streams.
  ~GameApp() override;

  /// One frame: pinch zoom, the left button, the volume keys, the landscape flips,
  /// then the frame's scene around GameLua::update, then present. dt in seconds.
  void update(float dt, gr::Context* context, int) override;
  /// Latched until the next frame; only LBUTTON reaches the scripts.
  void keyDown(KeyType key) override;
  void keyUp(KeyType key) override;
  /// Writes "cursor".x and .y at once.
  void mouseMove(int x, int y) override;
  /// Zooms by delta steps (0.1 below zoom 1, else 0.2; SHIFT makes it 20 times finer),
  /// keeps the zoom within [0.01, 100], and writes "cursor".wheel.
  void mouseWheel(int delta) override;
  /// Pauses or resumes the scripts and the accelerometer.
  void activate(bool active) override;
  /// Stops the sound (remembering whether it played), or restarts what played. Each
  /// switch-off needs its own switch-on: the sound comes back with the last of them.
  bool activateAudio(bool active) override;
  /// The application's first window in the shell, where the social client lays its
  /// views; null when the context cannot draw it.
  framework::Overlay* overlay() override;

  /// The game's script object.
  GameLua* getGameLua() const;
  /// The OS interface the shell handed the game (borrowed).
  framework::OSInterface* osInterface() const { return m_os; }

 private:
  float m_zoom;          // the world's zoom as gestures and "setWorldScale" set it
  float m_previousZoom;  // the zoom at the last frame that consumed a change
  lang::Ptr<io::FileBundle> m_bundle;
  lang::Ptr<lua::LuaState> m_luaState;
  lang::Ptr<GameLua> m_gameLua;
  lang::Ptr<pf::Accelerometer> m_accelerometer;
  lang::Ptr<game::LuaResources> m_luaResources;
  std::unique_ptr<ui::WindowHost> m_windowHost;  // the social client's window over the game
  bool m_pressedLatch[KEY_COUNT];   // set by keyDown, consumed by the next frame
  bool m_releasedLatch[KEY_COUNT];  // set by keyUp, consumed by the next frame

  // Pinch: whether two fingers are down, and the distance and zoom they started at.
  bool m_zooming;
  float m_initialDistance;
  float m_initialScale;
  // Whether the sound output played when the audio was switched off, and for how many
  // reasons it is off now.
  bool m_playingWhenDeactivate;
  int m_audioOffCount;

  void pinchZoom();
  void publishLeftButton();
  void volumeKeys();
  void changeVolume(float step);
  void flipOrientation(gr::Context* context);

  friend class GameLua;  // reads and sets the zoom

  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;
};

#endif
