// The script object "res": the registry's functions as the scripts call them.

#include <game/LuaResources.h>

#include "DataFile.h"

#include <audio/AudioConfiguration.h>
#include <audio/AudioOutput.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Math.h>
#include <pf/Launcher.h>

namespace game {

namespace {

// What drawString measures its whole text with.
const int WHOLE_TEXT = 2147483647;

// A script number that counts or indexes something.
int toInt(float value) { return lang::Math::saturateToInt(value); }

// Converts the three script numbers with toInt before building the configuration that
// createAudioOutput and createAudioInput share.
audio::AudioConfiguration configuration(float channels, float bits, float rate) {
  return audio::AudioConfiguration(toInt(channels), toInt(bits), toInt(rate));
}

// Reads the optional anchor keywords 5 and 6 of a draw call into anchor, in order, so
// a vertical and a horizontal keyword may come either way round.
void readAnchor(lua::LuaState* state, Anchor* anchor) {
  // n is the argument count; with four or fewer arguments the anchor the caller built is left as
  // it is.
  const int n = state->top();
  if (n > 4) anchor->fromString(state->toString(5));
  if (n > 5) anchor->fromString(state->toString(6));
}

}  // namespace

// Binds the wrapper to the registry it forwards to; the method table is a static local, built once
// and shared by every instance.
LuaResources::LuaResources(lua::LuaState* state, gr::Context* context)
    : lua::LuaObject(state), m_resources(context) {
  // What "res" shows to scripts, in the order scripts see the names created.
  static const lua::LuaMethod<LuaResources> functions[] = {
      {"setPath", &LuaResources::setScriptPath},
      {"createSpriteSheet", &LuaResources::createSpriteSheet},
      {"createBitmapFont", &LuaResources::createBitmapFont},
      {"createSystemFont", &LuaResources::createSystemFont},
      {"createTextGroupSet", &LuaResources::createTextGroupSet},
      {"createAudioOutput", &LuaResources::createAudioOutput},
      {"createAudioInput", &LuaResources::createAudioInput},
      {"createAudio", &LuaResources::createAudio},
      {"releaseSpriteSheet", &LuaResources::releaseSpriteSheet},
      {"loadLocale", &LuaResources::loadLocale},
      {"useLocale", &LuaResources::useLocale},
      {"useFont", &LuaResources::useFont},
      {"drawSprite", &LuaResources::drawSprite},  // reads its own arguments
      {"drawString", &LuaResources::drawString},  // reads its own arguments
      {"getString", &LuaResources::getString},
      {"playAudio", &LuaResources::playAudio},  // reads its own arguments
      {"stopAudio", &LuaResources::stopAudio},
      {"stopAllAudio", &LuaResources::stopAllAudio},
      {"isAudioPlaying", &LuaResources::isAudioPlaying},
      {"getSpriteBounds", &LuaResources::getSpriteBounds},  // reads its own arguments
      {"getSpritePivot", &LuaResources::getSpritePivot},    // reads its own arguments
      {"getStringWidth", &LuaResources::getStringWidth},
      {"getFontMaxAscending", &LuaResources::getFontMaxAscending},
      {"getFontMaxDescending", &LuaResources::getFontMaxDescending},
      {"getFontLeading", &LuaResources::getFontLeading},
      {"getFontTracking", &LuaResources::getFontTracking},
      {"getFontHeight", &LuaResources::getFontHeight},
      {"startAudioOutput", &LuaResources::startAudioOutput},
      {"stopAudioOutput", &LuaResources::stopAudioOutput},
      {"startAudioInput", &LuaResources::startAudioInput},
      {"stopAudioInput", &LuaResources::stopAudioInput},
      {"setMasterVolume", &LuaResources::setMasterVolume},
      {"setTrackVolume", &LuaResources::setTrackVolume},
      {"getTrackVolume", &LuaResources::getTrackVolume},
      {"openURL", &LuaResources::openURL},
  };
  // Entries marked as reading their own arguments take the raw state and return how many values
  // they pushed: 0 for drawing, 1 for playAudio, 2 for bounds and pivots.
  registerMethods(this, functions);

  // Publishes this object as the global "res", the only way scripts reach the functions above.
  state->globals().setTable("res", *this);
}

LuaResources::~LuaResources() {}

// Sets both the registry's base path and m_dataPath, the root that setScriptPath resolves against;
// scripts reach setScriptPath under the name "setPath", never this method, so they cannot move
// m_dataPath.
void LuaResources::setPath(const lang::String& path) {
  m_resources.setPath(path);
  m_dataPath = path;
}

float LuaResources::getMasterVolume() const { return m_resources.getMasterVolume(); }

void LuaResources::setMasterVolume(float volume) { m_resources.setMasterVolume(volume); }

// A path that leavesFolder rejects throws an IOException before the registry's path changes.
void LuaResources::setScriptPath(const lang::String& path) {
  if (leavesFolder(path))
    lang::throwError(io::IOException(lang::Format("Path \"{0}\" leaves the data directory", path)));
  // Each call starts again from m_dataPath: with a data path "data", calling with "a" and then "b"
  // ends at "data" joined with "b", not "a" joined with "b".
  m_resources.setPath(lang::String(io::PathName(m_dataPath, path).m_path));
}

// The sheet is keyed by the file's base name, which is the key drawSprite and releaseSpriteSheet
// then take.
void LuaResources::createSpriteSheet(const lang::String& fileName) { m_resources.createSpriteSheet(fileName); }

void LuaResources::createBitmapFont(const lang::String& fileName) { m_resources.createBitmapFont(fileName); }

void LuaResources::createSystemFont(const lang::String& name) { m_resources.createSystemFont(name); }

void LuaResources::createTextGroupSet(const lang::String& fileName) { m_resources.createTextGroupSet(fileName); }

void LuaResources::createAudioOutput(float channels, float bits, float rate) {
  m_resources.createAudioOutput(configuration(channels, bits, rate));
}

void LuaResources::createAudioInput(float channels, float bits, float rate) {
  m_resources.createAudioInput(configuration(channels, bits, rate));
}

// Unlike sheets and fonts, a clip is keyed by the script's own key, not by its file name.
void LuaResources::createAudio(const lang::String& fileName, const lang::String& key) {
  m_resources.createAudio(fileName, key);
}

void LuaResources::releaseSpriteSheet(const lang::String& fileName) { m_resources.releaseSpriteSheet(fileName); }

// An unknown set key does nothing; the current locale is not changed here.
void LuaResources::loadLocale(const lang::String& setKey, const lang::String& code) {
  m_resources.loadLocale(setKey, code);
}

void LuaResources::useLocale(const lang::String& code) { m_resources.useLocale(code); }

// An unknown key keeps the font already in use.
void LuaResources::useFont(const lang::String& key) { m_resources.useFont(key); }

// Arguments: sheet key, sprite name, x, y, then up to two anchor keywords; an empty sheet key
// makes the registry search every sheet for the name.
int LuaResources::drawSprite(lua::LuaState* state) {
  const lang::String sheetKey(state->toString(1));
  const lang::String spriteName(state->toString(2));
  const float x = state->toNumber(3);
  const float y = state->toNumber(4);
  // Sprites are placed by their pivot unless keywords say otherwise, while drawString defaults to
  // top-left.
  Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
  readAnchor(state, &anchor);
  m_resources.drawSprite(sheetKey, spriteName, x, y, anchor);
  return 0;
}

int LuaResources::drawString(lua::LuaState* state) {
  const lang::String setKey(state->toString(1));
  const lang::String id(state->toString(2));
  const float x = state->toNumber(3);
  const float y = state->toNumber(4);
  Anchor anchor(Anchor::TOP, Anchor::LEFT);
  readAnchor(state, &anchor);
  m_resources.drawString(setKey, id, x, y, anchor);
  return 0;
}

// With no such set the id itself comes back as the text.
lang::String LuaResources::getString(const lang::String& setKey, const lang::String& id) {
  return m_resources.getString(setKey, id);
}

// Arguments past the key are optional, defaulting to volume 1, no loop and track 0; pushes the
// registry's result, which is -1 when no clip has this key.
int LuaResources::playAudio(lua::LuaState* state) {
  const int n = state->top();
  const lang::String key(state->toString(1));
  const float volume = n >= 2 ? state->toNumber(2) : 1.f;
  const bool loop = n >= 3 ? state->toBoolean(3) : false;
  const int track = n >= 4 ? toInt(state->toNumber(4)) : 0;
  state->pushNumber(float(m_resources.playAudio(key, volume, loop, track)));
  return 1;
}

// Stopping a single clip or all clips throws when no audio output exists, even for an unknown key.
void LuaResources::stopAudio(const lang::String& key) { m_resources.stopAudio(key); }

void LuaResources::stopAllAudio() { m_resources.stopAllAudio(); }

// Answers false rather than throwing when there is no output or no clip under the key.
bool LuaResources::isAudioPlaying(const lang::String& key) { return m_resources.isAudioPlaying(key); }

// Pushes width then height; a sprite or sheet that is not found gives 0 and 0.
int LuaResources::getSpriteBounds(lua::LuaState* state) {
  const lang::String sheetKey(state->toString(1));
  const lang::String spriteName(state->toString(2));
  const int width = m_resources.getSpriteWidth(sheetKey, spriteName);
  const int height = m_resources.getSpriteHeight(sheetKey, spriteName);
  state->pushNumber(float(width));
  state->pushNumber(float(height));
  return 2;
}

// Pushes pivot x then pivot y, again 0 and 0 for a sprite that is not found.
int LuaResources::getSpritePivot(lua::LuaState* state) {
  const lang::String sheetKey(state->toString(1));
  const lang::String spriteName(state->toString(2));
  const int pivotX = m_resources.getSpritePivotX(sheetKey, spriteName);
  const int pivotY = m_resources.getSpritePivotY(sheetKey, spriteName);
  state->pushNumber(float(pivotX));
  state->pushNumber(float(pivotY));
  return 2;
}

// Passes offset 0 and the largest int as the count instead of the text's own length.
float LuaResources::getStringWidth(const lang::String& text) {
  return float(m_resources.getStringWidth(text, 0, WHOLE_TEXT));
}

float LuaResources::getFontMaxAscending() { return float(m_resources.getFontMaxAscending()); }

float LuaResources::getFontMaxDescending() { return float(m_resources.getFontMaxDescending()); }

float LuaResources::getFontLeading() { return float(m_resources.getFontLeading()); }

float LuaResources::getFontTracking() { return float(m_resources.getFontTracking()); }

// Ascending plus descending, without leading.
float LuaResources::getFontHeight() { return float(m_resources.getFontHeight()); }

// Starting throws when no output was created, and its success flag is dropped here; stopping
// without an output does nothing.
void LuaResources::startAudioOutput() { m_resources.startAudioOutput(); }

void LuaResources::stopAudioOutput() { m_resources.stopAudioOutput(); }

void LuaResources::startAudioInput() { m_resources.startAudioInput(); }

void LuaResources::stopAudioInput() { m_resources.stopAudioInput(); }

// Throws when no output exists, unlike setMasterVolume, which then does nothing; the track number
// goes through toInt.
void LuaResources::setTrackVolume(float volume, float track) {
  audio::AudioOutput* output = m_resources.getAudioOutput();
  if (!output)
    lang::throwError(lang::Exception(lang::Format("Trying to set track volume but no audio output has been created")));
  output->setTrackVolume(volume, toInt(track));
}

// Throws without an output, where getMasterVolume would answer 0.
float LuaResources::getTrackVolume(float track) {
  audio::AudioOutput* output = m_resources.getAudioOutput();
  if (!output)
    lang::throwError(lang::Exception(lang::Format("Trying to get track volume but no audio output has been created")));
  return output->getTrackVolume(toInt(track));
}

// Hands the URL to the platform launcher and returns its success flag to the script.
bool LuaResources::openURL(const lang::String& url) {
  pf::Launcher launcher;
  return launcher.openURL(url);
}

}  // namespace game
