#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

#include <framework/TouchEvent.h>
#include <gr/Context.h>
#include <io/PathName.h>
#include <lang/Array.h>
#include <lang/String.h>

namespace framework {

class OSInterface;
class Overlay;

/// The application object: the one object through which the shell hands every frame,
/// key, touch, activation and audio interruption to the game, and through which the
/// game reads the input state the shell keeps (keys held, current touches), asks to
/// quit and builds the full paths of its data files. The game derives its own class.
///
/// There is exactly one App per process: the constructor registers it as the
/// singleton (get) in lang::GlobalStorage, the destructor clears that, and the shell
/// deletes it at teardown through deleteApp. Main thread only.
class App {
 public:
  /// Key codes 0 to 85; toString gives their names. The shell produces LBUTTON from
  /// the single-touch mouse, and VOLUME_UP and VOLUME_DOWN from the desktop's volume
  /// keys.
  enum KeyType {
    NONE = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    PAGEDOWN, PAGEUP, HOME, END, INSERT, DELETE, RETURN, SHIFT, CONTROL, TAB, SPACE,
    BACKSPACE, PAUSE, ESCAPE,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LEFT, RIGHT, UP, DOWN,
    LBUTTON, MBUTTON, RBUTTON,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    MULTIPLY, ADD, SUBTRACT, DIVIDE,
    LEFTSOFT, RIGHTSOFT, MIDDLE, ASTERISK, HASH, CLEAR, EDIT, SEND,
    VOLUME_UP, VOLUME_DOWN,
    KEY_GAMING_A, KEY_GAMING_B,
    KEY_COUNT  ///< 86: the number of key codes, not a key
  };

  /// The launch settings: the shell fills the record, the application's configure
  /// hook adjusts it, and then the shell creates the window, the GL view and the
  /// rendering context from it. A plain record, copied by value.
  class Configuration {
   public:
    Configuration();

    lang::String name;            ///< application name; nothing reads it
    int width;                    ///< screen width in pixels; nothing reads it after the hook
    int height;                   ///< screen height in pixels; nothing reads it after the hook
    int bits;                     ///< colour buffer: 32 gives RGBA8, anything else RGB565
    bool fullscreen;              ///< nothing reads it
    bool depthbuffer;             ///< whether the GL view makes a 16-bit depth buffer
    bool stencilbuffer;           ///< nothing reads it
    bool captureMouse;            ///< nothing reads it
    int iconResourceID;           ///< nothing reads it
    const char** usedShaders;     ///< names, borrowed; nothing sets or reads it
    const char** usedParticles;   ///< names, borrowed; nothing sets or reads it
    int idleTime;                 ///< nothing sets or reads it
    bool debugMemoryAllocs;       ///< nothing sets or reads it
    int orientation;              ///< the starting gr::Context::OrientationType
    lang::String dbusInterface;   ///< nothing sets or reads it
    int framerate;                ///< frames per second; the desktop caps its frames at it
  };

  /// Stores the OS interface (borrowed: it must outlive the App), sets every key up,
  /// no touches, the data path "" and registers this App as the singleton.
  explicit App(OSInterface* os);
  /// Clears the singleton slot.
  virtual ~App();

  /// One frame: dt is the time since the previous frame in seconds (0 to 0.1), context
  /// the rendering context; the int is always 3 and means nothing.
  virtual void update(float dt, gr::Context* context, int) = 0;
  /// A key went down. Called before the key's state is set (isKeyDown still gives
  /// the state from before).
  virtual void keyDown(KeyType key);
  /// A key went up; called before the key's state is cleared.
  virtual void keyUp(KeyType key);
  /// After the OS interface turned the screen.
  virtual void orientationChanged();
  /// Never called by this shell.
  virtual void resolutionChanged();
  /// The single-touch mouse moved to (x, y) in screen pixels.
  virtual void mouseMove(int x, int y);
  /// Never called by this shell.
  virtual void mouseWheel(int delta);
  /// Appends the touch to touches(). An identity already listed is not looked for.
  virtual void touchBegan(const TouchEvent& touch);
  /// Overwrites the first listed touch of the same identity, keeping its place;
  /// nothing when none is listed.
  virtual void touchMoved(const TouchEvent& touch);
  /// Removes the first listed touch of the same identity, the others keeping their
  /// order; nothing when none is listed. The event's position is not used.
  virtual void touchEnded(const TouchEvent& touch);
  /// The application became active (true) or resigned (false). Either way every key
  /// goes up and the touch list is emptied.
  virtual void activate(bool active);
  /// An audio interruption began (false) or ended (true). Returns true; nothing reads
  /// the result.
  virtual bool activateAudio(bool active);
  /// The views laid over the GL view (framework/Overlay.h), owned by the App; none by
  /// default.
  virtual Overlay* overlay() { return nullptr; }

  /// Asks the shell to stop: the frame loop stops after the frame in which this was
  /// called, and the program ends through its normal teardown with this exit code.
  /// The request stays set.
  void quit(int exitCode);
  /// Whether quit was called.
  bool quitRequested() const { return m_quit; }
  /// The code given to quit; 0 before.
  int exitCode() const { return m_exitCode; }

  /// Sets one key's state. A code outside 0 to 85 is ignored.
  void setKeyDown(KeyType key, bool down);
  /// One key's state; false for a code outside 0 to 85.
  bool isKeyDown(KeyType key) const;
  /// The current touches, in the order they began.
  const lang::Array<TouchEvent>& touches() const { return m_touches; }

  /// The key's name, "NONE" to "KEY_GAMING_B"; "" for a code outside 0 to 85.
  static const char* toString(KeyType key);

  /// Makes path (parsed as an io::PathName) the data directory, relative to the OS
  /// interface's default data path. Passes on io::IOException for a path too long.
  void setDataPath(const lang::String& path);
  /// The full path of a data file: the OS interface's default data path joined with
  /// the data directory, joined with name (io::PathName joins: one "/" between, a
  /// leading separator of the later part dropped, "\" turned into "/"). The path of ""
  /// ends with "/". Passes on io::IOException for a path too long.
  lang::String path(const lang::String& name) const;

  /// The singleton, or null while none exists.
  static App* get();
  /// Whether the singleton exists.
  static bool initialized();
  /// Deletes the singleton when one exists, then sets the root path of both app-data
  /// stream classes to "" (also when none existed).
  static void deleteApp();

 protected:
  OSInterface* m_os;                  // borrowed; owned by the shell
  io::PathName m_dataPath;            // relative to the default data path
  bool m_keyDown[KEY_COUNT];          // per key code, true while held
  bool m_quit;                        // set by quit, never reset
  int m_exitCode;                     // the code given to quit
  lang::Array<TouchEvent> m_touches;  // current touches, in the order they began

 private:
  App(const App&) = delete;
  App& operator=(const App&) = delete;
};

/// The key names by code, KEY_COUNT of them.
extern const char* const s_keysz[App::KEY_COUNT];

// The application's two hooks. The shell declares them and calls them during launch;
// the application defines them (each program that links the shell has exactly one
// definition of each).

/// Adjusts the launch configuration that the shell filled, before any window exists.
void configure(App::Configuration& config, OSInterface& os);

/// Creates the application once the window, the GL view and the rendering context
/// exist; returns it (it registered itself as the singleton). The OS interface and the
/// context are borrowed and outlive the App.
App* init(OSInterface* os, gr::Context* context);

}  // namespace framework

#endif
