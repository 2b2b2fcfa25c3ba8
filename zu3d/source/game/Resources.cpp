// The resource registry: sheets, fonts, localisation sets and clips by name, the
// current font and locale, and the audio output and input.

#include <game/Resources.h>

#include "DataFile.h"

#include <audio/AudioClip.h>
#include <audio/AudioInput.h>
#include <audio/AudioOutput.h>
#include <game/BitmapFont.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace game {

namespace {

// The key of a file: its base name.
lang::String keyOf(const lang::String& fileName) { return lang::String(io::PathName(fileName).m_basename); }

// Throws an Exception carrying the message; the font and output accessors use it when the thing
// they need is absent.
[[noreturn]] void fail(const char* message) { lang::throwError(lang::Exception(lang::Format(message))); }

}  // namespace

// The locale starts as "en_EN", and getString reads every set in it until useLocale changes it.
Resources::Resources(gr::Context* context) : m_context(context), m_locale("en_EN") {}

Resources::~Resources() {
  // The members would go in the reverse of their order anyway; this states the order
  // the registry promises, whatever becomes of the field list.
  m_audioClips.clear();
  m_font = nullptr;
  m_fonts.clear();
  m_spriteSheets.clear();
  m_textGroupSets.clear();
  m_audioInput = nullptr;
  m_audioOutput = nullptr;
}

// Only the base for later file names changes; resources already loaded keep the paths they were
// built from.
void Resources::setPath(const lang::String& path) {
  io::PathName base(path);
  m_basePath = base;
}

// Only records the code: nothing is loaded, and getString throws for any set in which this
// language is not loaded.
void Resources::useLocale(const lang::String& code) { m_locale = code; }

// Rejected names throw an IOException before any file is opened; others are joined onto the base
// path.
io::PathName Resources::filePath(const lang::String& fileName) const {
  if (leavesFolder(fileName))
    lang::throwError(io::IOException(lang::Format("File name \"{0}\" leaves the data directory", fileName)));
  return io::PathName(lang::String(m_basePath.m_path), fileName);
}

/*
** Sprite sheets
*/

SpriteSheet* Resources::createSpriteSheet(const lang::String& fileName) {
  const io::PathName path = filePath(fileName);
  // Keyed by base name, so a file with the same base name in another folder replaces the earlier
  // sheet under that key.
  const lang::String key = keyOf(fileName);
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(m_context, lang::String(path.m_path));
  m_spriteSheets[key] = sheet;
  return sheet;
}

void Resources::releaseSpriteSheet(const lang::String& fileName) {
  lang::Debug::printf("Releasing spritesheet %s\n", fileName.data());
  // Removes by the key createSpriteSheet derived, so any name with the same base name releases the
  // sheet.
  m_spriteSheets.remove(keyOf(fileName));
}

SpriteSheet* Resources::getSpriteSheet(const lang::String& key) const { return m_spriteSheets.get(key); }

// Returns the first sheet holding the sprite in the table's iteration order; when several sheets
// hold the same name, that order decides which one is used.
SpriteSheet* Resources::findSheet(const lang::String& spriteName) const {
  // The iterator takes a mutable table, but only reads it here.
  auto& sheets = const_cast<lang::Hashtable<lang::String, lang::Ptr<SpriteSheet> >&>(m_spriteSheets);
  lang::HashtableIterator<lang::String, lang::Ptr<SpriteSheet> > it(sheets);
  while (it.next()) {
    SpriteSheet* sheet = it.value();
    if (sheet->getSprite(spriteName)) return sheet;
  }
  return nullptr;
}

SpriteSheet* Resources::sheetFor(const lang::String& sheetKey, const lang::String& spriteName) const {
  // An empty key means search every sheet; a non-empty key that is not registered gives null
  // rather than a search.
  return sheetKey.hasData() ? getSpriteSheet(sheetKey) : findSheet(spriteName);
}

Sprite* Resources::spriteFor(const lang::String& sheetKey, const lang::String& spriteName) const {
  SpriteSheet* sheet = sheetFor(sheetKey, spriteName);
  // Null when either the sheet or the sprite on it is missing.
  return sheet ? sheet->getSprite(spriteName) : nullptr;
}

void Resources::drawSprite(const lang::String& sheetKey, const lang::String& spriteName, float x, float y,
                           Anchor anchor) const {
  // Draws nothing when the sheet is missing; SpriteSheet::drawSprite returns false for an unknown
  // name, which is ignored here.
  if (SpriteSheet* sheet = sheetFor(sheetKey, spriteName)) sheet->drawSprite(m_context, spriteName, x, y, anchor);
}

void Resources::drawSprite(const lang::String& spriteName, float x, float y, Anchor anchor) const {
  if (SpriteSheet* sheet = findSheet(spriteName)) sheet->drawSprite(m_context, spriteName, x, y, anchor);
}

int Resources::getSpriteWidth(const lang::String& sheetKey, const lang::String& spriteName) const {
  const Sprite* sprite = spriteFor(sheetKey, spriteName);
  // A missing sprite measures 0, as do the height and pivot queries below.
  return sprite ? sprite->getWidth() : 0;
}

int Resources::getSpriteHeight(const lang::String& sheetKey, const lang::String& spriteName) const {
  const Sprite* sprite = spriteFor(sheetKey, spriteName);
  return sprite ? sprite->getHeight() : 0;
}

int Resources::getSpritePivotX(const lang::String& sheetKey, const lang::String& spriteName) const {
  const Sprite* sprite = spriteFor(sheetKey, spriteName);
  return sprite ? sprite->getPivotX() : 0;
}

int Resources::getSpritePivotY(const lang::String& sheetKey, const lang::String& spriteName) const {
  const Sprite* sprite = spriteFor(sheetKey, spriteName);
  return sprite ? sprite->getPivotY() : 0;
}

/*
** Fonts
*/

IFont* Resources::createBitmapFont(const lang::String& fileName) {
  const io::PathName path = filePath(fileName);
  const lang::String key = keyOf(fileName);
  lang::Ptr<IFont> font = new BitmapFont(m_context, lang::String(path.m_path));
  m_fonts[key] = font;
  return font;
}

// System fonts are not built: returns null and stores nothing under the name.
IFont* Resources::createSystemFont(const lang::String&) { return nullptr; }

void Resources::useFont(const lang::String& key) {
  if (IFont* font = m_fonts.get(key)) m_font = font;
}

// Each font query passes its own message, so the exception names the call that found no font.
IFont* Resources::font(const char* missing) const {
  if (!m_font) fail(missing);
  return m_font;
}

int Resources::getStringWidth(const lang::String& text, int offset, int count) const {
  return font("No font is set while trying to get string width")->getStringWidth(text, offset, count);
}

int Resources::getStringWidth(const short* codes, int offset, int count) const {
  return font("No font is set while trying to get string width")->getStringWidth(codes, offset, count);
}

int Resources::getFontMaxAscending() const {
  return font("No font is set while trying to get font max ascending")->getMaxAscending();
}

int Resources::getFontMaxDescending() const {
  return font("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontLeading() const { return font("No font is set while trying to get font leading")->getLeading(); }

int Resources::getFontTracking() const {
  return font("No font is set while trying to get font tracking")->getTracking();
}

int Resources::getFontHeight() const {
  const IFont* f = font("No font is set while trying to get font height!");
  // Example: max ascending 12 and max descending 4 give a height of 16.
  return f->getMaxAscending() + f->getMaxDescending();
}

/*
** Localised text
*/

TextGroupSet* Resources::createTextGroupSet(const lang::String& fileName) {
  const io::PathName path = filePath(fileName);
  const lang::String key = keyOf(fileName);
  lang::Ptr<TextGroupSet> set = new TextGroupSet(lang::String(path.m_path));
  // Read before the set is stored, so a damaged file throws and leaves any earlier set under this
  // key in place.
  set->loadLocaleCodes();
  m_textGroupSets[key] = set;
  return set;
}

void Resources::loadLocale(const lang::String& setKey, const lang::String& code) {
  TextGroupSet* set = m_textGroupSets.get(setKey);
  // An unknown set key is ignored silently.
  if (!set) return;
  // The new language is read before the others are let go: a code the file does not
  // list, or a damaged file, leaves the texts shown so far in place.
  set->loadTextGroup(code);
  if (code.compareTo("ALL") == 0) return;  // every language was just loaded
  const lang::Array<lang::String>& codes = set->getLocaleCodes();
  // Releases every other listed language, so only code stays loaded; if useLocale names another
  // language, getString then throws for this set.
  for (int i = 0; i < codes.size(); ++i)
    if (codes[i].compareTo(code) != 0) set->releaseTextGroup(codes[i]);
}

lang::String Resources::getString(const lang::String& setKey, const lang::String& id) const {
  TextGroupSet* set = m_textGroupSets.get(setKey);
  if (!set) return id;
  // Throws when the current locale is not loaded in this set; an id missing from the group comes
  // back as itself, and TextGroup::get stores it so.
  return set->getTextGroup(m_locale)->get(id);
}

void Resources::drawString(const lang::String& setKey, const lang::String& id, float x, float y,
                           Anchor anchor) const {
  // The font is checked first, so a missing font throws even when the set or the id is missing.
  const IFont* f = font("No font is set while trying to draw string");
  f->drawString(m_context, getString(setKey, id), x, y, anchor);
}

/*
** Audio
*/

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioConfiguration& configuration) {
  // The old output goes first: it holds the sound device that the new one opens.
  m_audioOutput = nullptr;
  m_audioOutput = new audio::AudioOutput(configuration);
  return m_audioOutput;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioConfiguration& configuration) {
  // Same release-before-create order as createAudioOutput.
  m_audioInput = nullptr;
  m_audioInput = new audio::AudioInput(configuration);
  return m_audioInput;
}

// Like font(): throws with the caller's message when no output has been created.
audio::AudioOutput* Resources::output(const char* missing) const {
  if (!m_audioOutput) fail(missing);
  return m_audioOutput;
}

bool Resources::startAudioOutput() {
  return output("Trying to start audio output but no audio output has been created")->startOutput();
}

void Resources::stopAudioOutput() {
  // Stopping without an output does nothing, while starting throws.
  if (m_audioOutput) m_audioOutput->stopOutput();
}

bool Resources::startAudioInput() {
  if (!m_audioInput) fail("Trying to start audio input but no audio input has been created");
  return m_audioInput->startInput();
}

void Resources::stopAudioInput() {
  if (m_audioInput) m_audioInput->stopInput();
}

// Without an output the volume is dropped, and getMasterVolume then reports 0.
void Resources::setMasterVolume(float volume) {
  if (m_audioOutput) m_audioOutput->setMasterVolume(volume);
}

float Resources::getMasterVolume() const { return m_audioOutput ? m_audioOutput->getMasterVolume() : 0.f; }

// Clips are built against the output, so createAudioOutput must come before any createAudio.
audio::AudioClip* Resources::createAudio(const lang::String& fileName, const lang::String& key) {
  audio::AudioOutput* out = output("Trying to create audio but no audio output has been created");
  const io::PathName path = filePath(fileName);
  // The new clip is built before the old one is touched, so a failed load leaves the old clip
  // registered and playing.
  lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(out, lang::String(path.m_path));
  // A clip already under this key is stopped before the new one replaces it in the table.
  if (audio::AudioClip* old = m_audioClips.get(key)) out->stopClip(old);
  m_audioClips[key] = clip;
  return clip;
}

int Resources::playAudio(const lang::String& key, float volume, bool loop, int track) const {
  audio::AudioOutput* out = output("Trying to play audio clip but no audio output has been created");
  audio::AudioClip* clip = m_audioClips.get(key);
  // -1 for an unknown key; otherwise whatever playClip returns.
  return clip ? out->playClip(clip, volume, loop, track) : -1;
}

void Resources::stopAudio(const lang::String& key) const {
  // Throws without an output even when the key is unknown.
  audio::AudioOutput* out = output("Trying to stop audio clip but no audio output has been created");
  if (audio::AudioClip* clip = m_audioClips.get(key)) out->stopClip(clip);
}

void Resources::stopAllAudio() const {
  output("Trying to stop all audio clips but no audio output has been created")->stopClips();
}

bool Resources::isAudioPlaying(const lang::String& key) const {
  // Answers false instead of throwing when there is no output.
  if (!m_audioOutput) return false;
  audio::AudioClip* clip = m_audioClips.get(key);
  return clip && m_audioOutput->isClipPlaying(clip);
}

}  // namespace game
