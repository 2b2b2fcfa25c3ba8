#ifndef GAME_RESOURCES_H
#define GAME_RESOURCES_H

#include <audio/AudioConfiguration.h>
#include <game/Anchor.h>
#include <game/IFont.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <io/PathName.h>
#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace audio {
class AudioClip;
class AudioInput;
class AudioOutput;
}  // namespace audio

namespace gr {
class Context;
}

namespace game {

/// The registry of the game's artwork, fonts, localised texts and sounds, with the one
/// audio output and the one audio input, a current font and a current locale.
///
/// Keys: a sprite sheet, font or localisation file is stored under the base name of the
/// file it was made from (no folder, no suffix: "images/menu.sheet" and "menu.dat" both
/// give "menu"); a clip under the key its creator gives. Creating an entry under a key
/// in use replaces the old entry, which is released.
///
/// File names are relative to the base path (setPath) and must stay below it: an
/// absolute name, or one with a ".." component ("/" and "\\" both separate), throws
/// io::IOException "File name \"{0}\" leaves the data directory" before anything is
/// read.
///
/// Ownership: the registry owns everything it names. Pointers it hands out (sheets,
/// fonts, sets, clips, the output and input) are borrowed: valid while the entry stays
/// registered. The current font is held by its own reference, so replacing the font
/// under its key leaves the current font usable until useFont picks another.
///
/// Main thread only; no locks. The audio output guards what it shares with its refill
/// thread itself.
class Resources : public lang::Object {
 public:
  /// An empty registry drawing on context (borrowed; it must outlive the registry): no
  /// output, input or font, an empty base path, the locale "en_EN".
  explicit Resources(gr::Context* context);
  /// Releases the clips, the fonts, the sprite sheets, the text group sets, the audio
  /// input and last the audio output.
  ~Resources() override;

  /// The base path becomes path; the path itself is not checked. A path too long for
  /// an io::PathName throws io::IOException and keeps the old one.
  void setPath(const lang::String& path);
  /// The current locale becomes code; nothing is checked or loaded.
  void useLocale(const lang::String& code);

  // Sprite sheets ------------------------------------------------------------------

  /// Loads the sheet file (game::SpriteSheet) and stores it under the file's base
  /// name. Loading errors propagate and keep what was stored under the key.
  SpriteSheet* createSpriteSheet(const lang::String& fileName);
  /// Removes the sheet stored under the file name's base name; an absent key is no
  /// error. Its sprites become invalid.
  void releaseSpriteSheet(const lang::String& fileName);
  /// The sheet stored under key, or null.
  SpriteSheet* getSpriteSheet(const lang::String& key) const;
  /// The first sheet, in the table's iteration order, that holds a sprite of that
  /// name; null when none does.
  SpriteSheet* findSheet(const lang::String& spriteName) const;

  /// Draws the sprite of the sheet under sheetKey (an empty key: the sheet findSheet
  /// gives) with the anchored point at (x, y), in pixels, under the context's current
  /// 2D render state. Nothing is drawn when the sheet or the sprite is missing.
  void drawSprite(const lang::String& sheetKey, const lang::String& spriteName, float x, float y,
                  Anchor anchor) const;
  /// The same, always through findSheet.
  void drawSprite(const lang::String& spriteName, float x, float y, Anchor anchor) const;

  /// The sprite's size and pivot in pixels, the sheet found as for drawSprite; 0 when
  /// the sheet or the sprite is missing.
  int getSpriteWidth(const lang::String& sheetKey, const lang::String& spriteName) const;
  int getSpriteHeight(const lang::String& sheetKey, const lang::String& spriteName) const;
  int getSpritePivotX(const lang::String& sheetKey, const lang::String& spriteName) const;
  int getSpritePivotY(const lang::String& sheetKey, const lang::String& spriteName) const;

  // Fonts ------------------------------------------------------------------------

  /// Loads a bitmap font (game::BitmapFont) and stores it under the file's base name.
  /// The current font stays as it is.
  IFont* createBitmapFont(const lang::String& fileName);
  /// There are no system fonts: returns null and stores nothing.
  IFont* createSystemFont(const lang::String& name);
  /// The font stored under key becomes the current font; an unknown key changes
  /// nothing.
  void useFont(const lang::String& key);

  /// The current font's answers (game::IFont). Without a current font each throws
  /// lang::Exception "No font is set while trying to get string width", "... get font
  /// max ascending", "... get font max descending", "... get font leading", "... get
  /// font tracking" and "No font is set while trying to get font height!".
  int getStringWidth(const lang::String& text, int offset, int count) const;
  /// The same over UTF-16 code units (IFont's form for a text converted once).
  int getStringWidth(const short* codes, int offset, int count) const;
  int getFontMaxAscending() const;
  int getFontMaxDescending() const;
  int getFontLeading() const;
  int getFontTracking() const;
  /// Max ascending plus max descending.
  int getFontHeight() const;

  // Localised text ----------------------------------------------------------------

  /// Makes the set for the localisation file, reads its language codes and stores it
  /// under the file's base name. No language is loaded. Errors keep the old entry.
  TextGroupSet* createTextGroupSet(const lang::String& fileName);
  /// Makes code the one loaded language of the set under setKey; nothing when no set
  /// is stored there. The language is read first: when that fails (a code the file
  /// does not list, a damaged file) the exception propagates and the languages loaded
  /// before stay. The current locale is not changed.
  void loadLocale(const lang::String& setKey, const lang::String& code);
  /// The text of id in the current locale's group of the set under setKey; id itself
  /// when no set is stored there or the group has no text for it. A locale the set
  /// does not list or has not loaded throws the set's lang::Exception.
  lang::String getString(const lang::String& setKey, const lang::String& id) const;
  /// Draws getString (setKey, id) with the current font at (x, y). Without a current
  /// font throws lang::Exception "No font is set while trying to draw string".
  void drawString(const lang::String& setKey, const lang::String& id, float x, float y, Anchor anchor) const;

  // Audio -------------------------------------------------------------------------

  /// Releases the current output, then creates a new, stopped one. A configuration
  /// the output refuses throws its lang::Exception and leaves no output.
  audio::AudioOutput* createAudioOutput(const audio::AudioConfiguration& configuration);
  /// The same for the audio input.
  audio::AudioInput* createAudioInput(const audio::AudioConfiguration& configuration);
  audio::AudioOutput* getAudioOutput() const { return m_audioOutput; }
  audio::AudioInput* getAudioInput() const { return m_audioInput; }

  /// Starts the output; returns whether it runs. Without an output throws
  /// lang::Exception "Trying to start audio output but no audio output has been
  /// created".
  bool startAudioOutput();
  /// Stops the output; nothing without one.
  void stopAudioOutput();
  /// Starts the input. Without an input throws lang::Exception "Trying to start audio
  /// input but no audio input has been created".
  bool startAudioInput();
  /// Stops the input; nothing without one.
  void stopAudioInput();

  /// The output's master volume; nothing without an output.
  void setMasterVolume(float volume);
  /// The output's master volume; 0 without an output.
  float getMasterVolume() const;

  /// Reads the clip (audio::AudioClip) and stores it under key. When a clip is stored
  /// there already, its playing instances are stopped before it is released. Read
  /// errors propagate and change nothing. Without an output throws lang::Exception
  /// "Trying to create audio but no audio output has been created".
  audio::AudioClip* createAudio(const lang::String& fileName, const lang::String& key);
  /// Plays the clip under key (volume a gain, track 0 to 7): the instance id, or -1
  /// for an unknown key or when the output refuses (stopped, track at its limit). A
  /// bad track throws the output's lang::Exception. Without an output throws
  /// "Trying to play audio clip but no audio output has been created".
  int playAudio(const lang::String& key, float volume, bool loop, int track) const;
  /// Stops every instance of the clip under key; nothing for an unknown key. Without
  /// an output throws "Trying to stop audio clip but no audio output has been
  /// created".
  void stopAudio(const lang::String& key) const;
  /// Stops every instance. Without an output throws "Trying to stop all audio clips
  /// but no audio output has been created".
  void stopAllAudio() const;
  /// Whether an instance of the clip under key plays or waits to; false without an
  /// output or for an unknown key.
  bool isAudioPlaying(const lang::String& key) const;

 private:
  gr::Context* m_context;                                                // draws and makes images; borrowed
  lang::Ptr<audio::AudioOutput> m_audioOutput;                           // null until created
  lang::Ptr<audio::AudioInput> m_audioInput;                             // null until created
  lang::Ptr<IFont> m_font;                                               // current font; null until useFont finds one
  io::PathName m_basePath;                                               // every file name is joined to it
  lang::String m_locale;                                                 // code of the language getString reads
  lang::Hashtable<lang::String, lang::Ptr<TextGroupSet> > m_textGroupSets;  // by base name
  lang::Hashtable<lang::String, lang::Ptr<SpriteSheet> > m_spriteSheets;    // by base name
  lang::Hashtable<lang::String, lang::Ptr<IFont> > m_fonts;                 // by base name
  lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip> > m_audioClips; // by the creator's key

  /// The file's path below the base path; throws when fileName leaves it.
  io::PathName filePath(const lang::String& fileName) const;
  /// The sheet for a sprite look-up: findSheet for an empty key, else the one stored.
  SpriteSheet* sheetFor(const lang::String& sheetKey, const lang::String& spriteName) const;
  Sprite* spriteFor(const lang::String& sheetKey, const lang::String& spriteName) const;
  /// The current font, or throws lang::Exception with the message.
  IFont* font(const char* missing) const;
  /// The output, or throws lang::Exception with the message.
  audio::AudioOutput* output(const char* missing) const;

  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
};

}  // namespace game

#endif
