// GameLua: themes, with their background and foreground layers and the ground.
//
// A layer is one sprite repeated across the screen. Its copies are w world pixels
// apart in the layer's own space, which is scaled by the layer's scale times the world
// scale; the scroll offset is reduced to one period with fmod, so the first copy starts
// just left of the screen whatever the camera position, and only as many copies are
// drawn as cover the screen's width.
#include <GameLua.h>

#include <game/Anchor.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/Math.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <lua.h>

#include <cmath>

namespace {

// The scale of the foreground layers.
const double FOREGROUND_SCALE = 1.5;
// Copies of one layer per draw at most: a screen 480 pixels wide needs a few dozen
// even for narrow sprites; the bound keeps a tiny scale from drawing without end.
const int MAX_LAYER_COPIES = 4096;

// Entry index of the layer table as a number when it is exactly a number (a numeric
// string is no number here), else fallback.
float numberOr(lua_State* lua, const lua::LuaTable& layer, int index, float fallback) {
  lua::LuaStackRestore guard(lua);
  lua::LuaState::pushTable(lua, &layer);
  lua_rawgeti(lua, -1, index);
  return lua_type(lua, -1) == LUA_TNUMBER ? float(lua_tonumber(lua, -1)) : fallback;
}

math::float3 readColor(const lua::LuaTable& theme, const char* key) {
  const lua::LuaTable color = theme.getTable(key);
  return math::float3(color.getNumber("r"), color.getNumber("g"), color.getNumber("b"));
}

}  // namespace

void GameLua::setTheme(const lang::String& name) {
  // Everything is read before anything changes: a theme that fails to read leaves the
  // one before it whole.
  const lua::LuaTable theme = getTable("blockTable").getTable("themes").getTable(name);
  const math::float3 color = readColor(theme, "color");
  const math::float3 ground = readColor(theme, "groundColor");

  lang::Array<lang::String> bgSheets, bgSprites, fgSheets, fgSprites;
  lang::Array<float> bgParallax, bgScales;
  const lua::LuaTable bgLayers = theme.getTable("bgLayers");
  for (int i = 1; bgLayers.isTable(i); ++i) {
    const lua::LuaTable layer = bgLayers.getTable(i);
    bgSheets.add(layer.getString(1));
    bgSprites.add(layer.getString(2));
    bgParallax.add(numberOr(lua(), layer, 3, 1.f));
    bgScales.add(numberOr(lua(), layer, 4, 1.f));
  }
  const lua::LuaTable fgLayers = theme.getTable("fgLayers");
  for (int i = 1; fgLayers.isTable(i); ++i) {
    const lua::LuaTable layer = fgLayers.getTable(i);
    fgSheets.add(layer.getString(1));
    fgSprites.add(layer.getString(2));
  }

  m_themeColor = color;
  m_groundColor = ground;
  m_bgLayerSheets = bgSheets;
  m_bgLayerSprites = bgSprites;
  m_bgLayerParallax = bgParallax;
  m_bgLayerScales = bgScales;
  m_fgLayerSheets = fgSheets;
  m_fgLayerSprites = fgSprites;
}

void GameLua::drawLayer(const lang::String& sheet, const lang::String& sprite, float scale, float parallax) {
  const int w = m_resources->getSpriteWidth(sheet, sprite);
  if (w <= 0) return;
  // A layer that is not scaled up by a positive finite factor would need endless
  // copies, or be drawn mirrored: it is left out.
  const double layerScale = double(scale) * double(m_worldScale);
  if (!(scale > 0.f) || !std::isfinite(scale) || !(layerScale > 0.0) || !std::isfinite(float(layerScale))) return;

  gr::RenderState2D& rs = m_renderContext->getRenderState2D();
  rs.scale = math::float2(float(layerScale), float(layerScale));
  rs.translation.y = -m_topLeftY / scale;

  const double period = double(w) * double(scale);
  const double offset = std::fmod(double(m_topLeftX) * double(parallax), period);  // sign of the camera's
  const float start = float(-(period + offset) / double(scale));
  int x = lang::Math::saturateToInt(start);
  rs.translation.x = start - float(x);

  const float limit = float(double(m_renderContext->width()) / layerScale) +
                      float(m_resources->getSpritePivotX(sheet, sprite));
  const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  for (int copies = 0; float(x) < limit && copies < MAX_LAYER_COPIES; ++copies) {
    m_resources->drawSprite(sheet, sprite, float(x), 0.f, pivot);
    x += w;
  }
}

void GameLua::drawBackground() {
  setBGColor(m_themeColor.x, m_themeColor.y, m_themeColor.z);
  gr::RenderState2D& rs = m_renderContext->getRenderState2D();
  rs.translation = math::float2(-m_topLeftX, -m_topLeftY);
  rs.rotation = {1.f, 0.f, 0.f, 1.f};
  for (int i = 0; i < m_bgLayerSprites.size(); ++i)
    drawLayer(m_bgLayerSheets[i], m_bgLayerSprites[i], m_bgLayerScales[i], m_bgLayerParallax[i]);
}

void GameLua::drawForegroundNative() {
  // The ground starts where the first foreground layer's sprite ends below its pivot.
  double groundTop = 0.0;
  if (m_fgLayerSprites.size() > 0) {
    const int height = m_resources->getSpriteHeight(m_fgLayerSheets[0], m_fgLayerSprites[0]);
    const int pivotY = m_resources->getSpritePivotY(m_fgLayerSheets[0], m_fgLayerSprites[0]);
    groundTop = FOREGROUND_SCALE * (double(height) - double(pivotY));
  }
  const int y = lang::Math::saturateToInt(-(double(m_topLeftY) - groundTop) * double(m_worldScale));
  const float width = float(m_renderContext->width()), height = float(m_renderContext->height());
  drawRect(m_groundColor.x / 255.f, m_groundColor.y / 255.f, m_groundColor.z / 255.f, 1.f, 0.f, float(y), width,
           height + 1.f, false);

  gr::RenderState2D& rs = m_renderContext->getRenderState2D();
  const float scale = float(FOREGROUND_SCALE * double(m_worldScale));
  rs.scale = math::float2(scale, scale);
  rs.translation.y = float(-double(m_topLeftY) / FOREGROUND_SCALE);
  for (int i = 0; i < m_fgLayerSprites.size(); ++i)
    drawLayer(m_fgLayerSheets[i], m_fgLayerSprites[i], float(FOREGROUND_SCALE), 1.f);
}
