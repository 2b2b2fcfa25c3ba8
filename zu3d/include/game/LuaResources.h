#ifndef GAME_LUARESOURCES_H
#define GAME_LUARESOURCES_H

#include <game/Resources.h>
#include <lang/String.h>
#include <lua/LuaObject.h>

namespace gr {
class Context;
}

namespace game {

/// The resource registry published to the scripts as the global table "res".
///
/// Scripts call its functions with a dot (res.drawSprite(...)), no self argument.
/// Arguments are read strictly: a number where a number is expected, a string where a
/// string is; a wrong or missing one fails the call with the bridge's type error before
/// anything happens. Numbers that name counts, rates or tracks are truncated toward
/// zero (saturating; NaN gives 0) and then checked by the audio output.
///
/// File names from scripts, and the path a script gives to res.setPath, stay inside the
/// data folder (the path native code gives to setPath): an absolute name or one with a
/// ".." component is refused with io::IOException, for res.setPath "Path \"{0}\"
/// leaves the data directory", for file names as game::Resources says. res.openURL
/// hands a URL to pf::Launcher, which opens only absolute web and mail URLs.
///
/// Lifetime: the object embeds its registry and must be destroyed before the
/// lua::LuaState. The global "res" stays bound to the table after that, but every
/// function in it then fails with lua::LuaException instead of reaching the registry.
/// Main thread only.
class LuaResources : public lua::LuaObject {
 public:
  /// Builds the registry over context (borrowed), registers the script functions and
  /// stores the table in the state's globals under "res".
  LuaResources(lua::LuaState* state, gr::Context* context);
  /// Destroys the registry; then the functions of "res" stop working.
  ~LuaResources() override;

  /// The registry, for the native game; borrowed for the object's life.
  Resources* getResources() { return &m_resources; }

  /// The data folder: the registry's base path becomes path, unchecked (native code
  /// only). A script's res.setPath is relative to it.
  void setPath(const lang::String& path);

  /// The registry's master volume; 0 without an audio output.
  float getMasterVolume() const;
  /// The output's master volume; nothing without an audio output. Also res.setMasterVolume.
  void setMasterVolume(float volume);

 private:
  Resources m_resources;  // everything the scripts load, by value
  lang::String m_dataPath;  // the folder a script's res.setPath stays in

  // The script functions (registered from one table in the constructor).
  void setScriptPath(const lang::String& path);
  void createSpriteSheet(const lang::String& fileName);
  void createBitmapFont(const lang::String& fileName);
  void createSystemFont(const lang::String& name);
  void createTextGroupSet(const lang::String& fileName);
  void createAudioOutput(float channels, float bits, float rate);
  void createAudioInput(float channels, float bits, float rate);
  void createAudio(const lang::String& fileName, const lang::String& key);
  void releaseSpriteSheet(const lang::String& fileName);
  void loadLocale(const lang::String& setKey, const lang::String& code);
  void useLocale(const lang::String& code);
  void useFont(const lang::String& key);
  int drawSprite(lua::LuaState* state);
  int drawString(lua::LuaState* state);
  lang::String getString(const lang::String& setKey, const lang::String& id);
  int playAudio(lua::LuaState* state);
  void stopAudio(const lang::String& key);
  void stopAllAudio();
  bool isAudioPlaying(const lang::String& key);
  int getSpriteBounds(lua::LuaState* state);
  int getSpritePivot(lua::LuaState* state);
  float getStringWidth(const lang::String& text);
  float getFontMaxAscending();
  float getFontMaxDescending();
  float getFontLeading();
  float getFontTracking();
  float getFontHeight();
  void startAudioOutput();
  void stopAudioOutput();
  void startAudioInput();
  void stopAudioInput();
  void setTrackVolume(float volume, float track);
  float getTrackVolume(float track);
  bool openURL(const lang::String& url);

  LuaResources(const LuaResources&) = delete;
  LuaResources& operator=(const LuaResources&) = delete;
};

}  // namespace game

#endif
