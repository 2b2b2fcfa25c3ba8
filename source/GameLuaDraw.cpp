// GameLua: world drawing, trails, the background colour and the 2D primitives the
// scripts draw with.
#include <GameLua.h>

#include <MaskedImage.h>
#include <Particles.h>

#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Math.h>
#include <lua/LuaState.h>
#include <math/float4.h>

#include <cmath>

namespace {

// A byte of a colour from a script's component: clamped to 0..255, truncated.
unsigned int colorByte(double component) { return unsigned(lang::Math::saturateToInt(component, 0, 255)); }

unsigned int packColor(double alpha, double red, double green, double blue) {
  return (colorByte(alpha) << 24) | (colorByte(red) << 16) | (colorByte(green) << 8) | colorByte(blue);
}

int toInt(double v) { return lang::Math::saturateToInt(v); }

// World pixels per world unit.
const float WORLD_PIXELS = 20.f;

float massOf(const GameLua::RenderObjectData& record) { return record.body ? record.body->GetMass() : 0.f; }

gr::RenderState2D::Rotation rotation(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c};
}

}  // namespace

// ---- Background colour -----------------------------------------------------------------

void GameLua::setBGColor(float red, float green, float blue) {
  // The alpha byte is 0, as the background drawing writes it too.
  m_bgColor = packColor(0.0, red, green, blue);
}

// ---- The world -------------------------------------------------------------------------

// The record's sprite at its interpolated pose: turned about the sprite's pivot, which
// lands on the object's position in world pixels.
void GameLua::placeObject(const RenderObjectData& record) {
  gr::RenderState2D& rs = m_renderContext->getRenderState2D();
  rs.rotation = rotation(record.renderAngle);
  rs.pivot = math::float2(float(record.sprite->getPivotX()), float(record.sprite->getPivotY()));
}

void GameLua::drawObject(const RenderObjectData& record) {
  placeObject(record);
  record.spriteSheet->drawSprite(m_renderContext, record.sprite, WORLD_PIXELS * record.renderX,
                                 WORLD_PIXELS * record.renderY, game::Anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT));
}

void GameLua::drawGame() {
  gr::Context* context = m_renderContext;
  gr::RenderState2D& rs = context->getRenderState2D();
  rs.translation = math::float2(-m_topLeftX, -m_topLeftY);
  rs.scale = math::float2(m_worldScale, m_worldScale);
  typedef lang::HashtableIterator<lang::String, RenderObjectData> Objects;

  // Static objects, those with a mask into the masked batch, which is drawn after (on
  // top of) all the others.
  for (Objects it(m_renderObjects); it.next();) {
    const RenderObjectData& record = it.value();
    if (!record.sprite || massOf(record) != 0.f) continue;
    if (record.mask) {
      placeObject(record);
      m_maskedImage->add(WORLD_PIXELS * record.renderX, WORLD_PIXELS * record.renderY, record.mask, record.sprite);
    } else {
      drawObject(record);
    }
  }
  m_maskedImage->render();

  // Moving objects, but for the front layer.
  for (Objects it(m_renderObjects); it.next();) {
    const RenderObjectData& record = it.value();
    if (record.sprite && !record.isBird && !record.inFront && massOf(record) != 0.f) drawObject(record);
  }

  rs.rotation = {1.f, 0.f, -0.f, 1.f};

  // Trails: the sprites cycle along each sub-trail's points; puffs after the points.
  const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  if (game::SpriteSheet* sheet = m_resources->getSpriteSheet("INGAME_BIRDS_1")) {
    const game::Sprite* trail[3] = {sheet->getSprite("TRAIL_WHITE_1"), sheet->getSprite("TRAIL_WHITE_2"),
                                    sheet->getSprite("TRAIL_WHITE_3")};
    const game::Sprite* puff = sheet->getSprite("BIRD_SPECIAL");
    for (int t = 0; t < 6; ++t) {
      const lang::Array<math::float2>& points = m_trailPoints[t];
      for (int i = 0; i < points.size(); ++i) {
        if (const game::Sprite* sprite = trail[i % 3]) sheet->drawSprite(context, sprite, points[i].x, points[i].y, pivot);
      }
      const lang::Array<math::float2>& puffs = m_trailPuffs[t];
      if (!puff) continue;
      for (int i = 0; i < puffs.size(); ++i) sheet->drawSprite(context, puff, puffs[i].x, puffs[i].y, pivot);
    }
  }

  // The front layer: birds and objects marked in front, whatever their mass (a static
  // one is drawn a second time here).
  for (Objects it(m_renderObjects); it.next();) {
    const RenderObjectData& record = it.value();
    if (record.sprite && (record.isBird || record.inFront)) drawObject(record);
  }

  m_particles->draw(context);
}

void GameLua::drawParticles() { m_particles->draw(m_renderContext); }

// ---- 2D primitives ----------------------------------------------------------------------

void GameLua::drawRect(float red, float green, float blue, float alpha, float x1, float y1, float x2, float y2,
                       bool keepState) {
  if (!keepState) m_renderContext->setRenderState2D(gr::RenderState2D());
  const unsigned int color = packColor(double(alpha) * 255.0, double(red) * 255.0, double(green) * 255.0,
                                       double(blue) * 255.0);
  m_renderContext->fillRect2D(color, toInt(x1), toInt(y1), toInt(x2 - x1), toInt(y2 - y1));
}

void GameLua::drawTexturedRect(const lang::String& sprite, float x1, float y1, float x2, float y2, bool) {
  m_renderContext->setRenderState2D(gr::RenderState2D());
  game::SpriteSheet* sheet = m_resources->findSheet(sprite);
  if (!sheet) return;
  const game::Sprite* found = sheet->getSprite(sprite);
  gr::Image* image = sheet->getImage();
  const gr::Texture* texture = image ? image->getTexture() : nullptr;
  if (!found || !texture) return;
  // The image repeats over the rectangle and scrolls one screen pixel per world pixel,
  // whatever the world scale.
  const math::float4 repeat(float(texture->width()), float(texture->height()),
                            m_topLeftX - float(found->getPositionInSheetX()),
                            m_topLeftY - float(found->getPositionInSheetY()));
  m_renderContext->texturizeRect2D(image, repeat, toInt(x1), toInt(y1), toInt(x2 - x1), toInt(y2 - y1));
}

void GameLua::drawLine2D(float x1, float y1, float x2, float y2, float width, float red, float green, float blue,
                         float alpha) {
  m_renderContext->drawLine2D(packColor(alpha, red, green, blue), toInt(x1), toInt(y1), toInt(x2), toInt(y2),
                              toInt(width));
}

int GameLua::setRenderState(lua::LuaState* state) {
  const int n = state->top();
  gr::RenderState2D& rs = m_renderContext->getRenderState2D();
  if (n >= 2) rs.translation = math::float2(state->toNumber(1), state->toNumber(2));
  if (n >= 4) rs.scale = math::float2(state->toNumber(3), state->toNumber(4));
  if (n >= 5) rs.rotation = rotation(state->toNumber(5));
  if (n >= 7) rs.pivot = math::float2(state->toNumber(6), state->toNumber(7));
  return 0;
}

// ---- Trails ---------------------------------------------------------------------------

void GameLua::startNewTrajectory() {
  m_trailGroup += 3;
  if (m_trailGroup > 3) m_trailGroup = 0;
  for (int i = m_trailGroup; i < m_trailGroup + 3; ++i) {
    m_trailPoints[i].resize(0);
    m_trailPuffs[i].resize(0);
  }
}

int GameLua::subTrailIndex(float subTrail) const {
  const int k = lang::Math::saturateToInt(subTrail);
  return k >= 1 && k <= 3 ? m_trailGroup + k - 1 : -1;
}

void GameLua::addToTrajectory(float subTrail, float x, float y) {
  const int i = subTrailIndex(subTrail);
  if (i >= 0) m_trailPoints[i].add(math::float2(x, y));
}

void GameLua::addPuffToTrajectory(float subTrail, float x, float y) {
  const int i = subTrailIndex(subTrail);
  if (i >= 0) m_trailPuffs[i].add(math::float2(x, y));
}
