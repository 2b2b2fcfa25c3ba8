// Particles: effect definitions from the particle table, emission, animation and
// drawing of the game's sprite particles.
#include <Particles.h>

#include <GameLua.h>

#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/Exception.h>
#include <lang/Math.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <math/RandomUtil.h>

#include <lua.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Above this many live particles a call makes half its count; beyond the cap none.
const float HALVING_COUNT = 40.f;
const int MAX_PARTICLES = 125;

[[noreturn]] void refuse(const lang::Format& message) { lang::throwError(lua::LuaException(message)); }

}  // namespace

ParticleData::ParticleData()
    : x(0.f), y(0.f), vx(0.f), vy(0.f), angle(0.f), angleVel(0.f), scaleBegin(1.f), scaleEnd(1.f), scale(1.f),
      age(0.f), lifeTime(0.f), frame(1), definition(nullptr), animated(false) {}

Particles::Particles(lua::LuaState* state, GameLua* game, game::Resources* resources)
    : lua::LuaObject(state), m_game(game), m_resources(resources) {
  // What "particles" shows to scripts.
  static const lua::LuaMethod<Particles> functions[] = {
      {"addParticles", &Particles::addParticles},
  };
  registerMethods(this, functions);
  state->globals().setTable("particles", *this);
}

Particles::~Particles() {
  for (lang::HashtableIterator<lang::String, ParticleSystemData*> it(m_definitions); it.next();) delete it.value();
}

ParticleSystemData* Particles::definition(const lang::String& name) {
  if (ParticleSystemData* known = m_definitions.get(name)) return known;

  const lua::LuaTable entry = m_game->getTable("particleTable").getTable("particles").getTable(name);
  std::unique_ptr<ParticleSystemData> d(new ParticleSystemData);
  d->name = name;
  d->gravityX = entry.getNumber("gravityX");
  d->gravityY = entry.getNumber("gravityY");
  d->minVel = entry.getNumber("minVel");
  d->maxVel = entry.getNumber("maxVel");
  d->minAngleVel = entry.getNumber("minAngleVel");
  d->maxAngleVel = entry.getNumber("maxAngleVel");
  d->minScaleBegin = entry.getNumber("minScaleBegin");
  d->maxScaleBegin = entry.getNumber("maxScaleBegin");
  d->minScaleEnd = entry.getNumber("minScaleEnd");
  d->maxScaleEnd = entry.getNumber("maxScaleEnd");
  d->lifeTime = entry.getNumber("lifeTime");
  d->sheet = entry.getString("sheet");
  {
    // "animation" is optional and of any type: only the string "lifeTime" animates.
    lua::LuaStackRestore guard(lua());
    entry.pushMember("animation");
    d->animated = lua_type(lua(), -1) == LUA_TSTRING && std::strcmp(lua_tostring(lua(), -1), "lifeTime") == 0;
  }
  const lua::LuaTable sprites = entry.getTable("sprites");
  int length;
  {
    lua::LuaStackRestore guard(lua());
    entry.pushMember("sprites");
    length = int(lua_objlen(lua(), -1));
  }
  for (int i = 1; i <= length; ++i) d->sprites.add(sprites.getString(i));

  // A definition is kept for the whole run, so one that cannot work is refused now:
  // no sprite to show, a life that never starts (its age would divide by 0), or a
  // scale of 0 (the drawing divides by the scale).
  if (d->sprites.size() == 0) refuse(lang::Format("Particle effect {0} has no sprites", name));
  if (!(d->lifeTime > 0.f))
    refuse(lang::Format("Particle effect {0} has the life time {1}; it must be above 0", name, double(d->lifeTime)));
  if (d->minScaleBegin == 0.f || d->maxScaleBegin == 0.f || d->minScaleEnd == 0.f || d->maxScaleEnd == 0.f)
    refuse(lang::Format("Particle effect {0} has a scale of 0", name));

  ParticleSystemData*& slot = m_definitions[name];  // may grow the table (and throw) first
  slot = d.release();
  return slot;
}

void Particles::addParticles(const lang::String& name, float count, float x, float y, float width, float height,
                             float angle) {
  const float live = float(m_particles.size());
  if (live + count > HALVING_COUNT) count /= 2.f;
  if (live + count > float(MAX_PARTICLES)) count = float(MAX_PARTICLES) - live;
  if (!(count > 0.f)) return;

  ParticleSystemData* d = definition(name);
  // The sheet may have been released or replaced since the definition was read, so it
  // is looked up, and every sprite checked, at each call.
  game::SpriteSheet* sheet = m_resources->getSpriteSheet(d->sheet);
  if (!sheet) refuse(lang::Format("Particle effect {0}: sprite sheet {1} is not loaded", name, d->sheet));
  for (int i = 0; i < d->sprites.size(); ++i) {
    if (!sheet->getSprite(d->sprites[i]))
      refuse(lang::Format("Particle effect {0}: sprite {1} is not in sheet {2}", name, d->sprites[i], d->sheet));
  }

  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  for (int made = 0; float(made) < count; ++made) {
    ParticleData p;
    p.effectName = name;
    const double ox = (double(math::RandomUtil::random()) - 0.5) * double(width);
    const double oy = (double(math::RandomUtil::random()) - 0.5) * double(height);
    p.x = float(double(x) + ox * c - oy * s);
    p.y = float(double(y) + ox * s + oy * c);
    p.vx = d->minVel + (d->maxVel - d->minVel) * math::RandomUtil::random();
    p.vy = d->minVel + (d->maxVel - d->minVel) * math::RandomUtil::random();
    p.angle = math::RandomUtil::random() * lang::Math::PI * 2.f;
    p.angleVel = d->minAngleVel + (d->maxAngleVel - d->minAngleVel) * math::RandomUtil::random();
    p.scaleBegin = d->minScaleBegin + (d->maxScaleBegin - d->minScaleBegin) * math::RandomUtil::random();
    p.scale = p.scaleBegin;
    p.scaleEnd = d->minScaleEnd + (d->maxScaleEnd - d->minScaleEnd) * math::RandomUtil::random();
    p.age = 0.f;
    p.lifeTime = d->lifeTime;
    p.frame = 1;
    p.animated = d->animated;
    p.definition = d;
    int index = 0;
    if (!d->animated) {
      const int last = d->sprites.size() - 1;
      index = lang::Math::saturateToInt(math::RandomUtil::random() * float(d->sprites.size()), 0, last);
    }
    p.spriteName = d->sprites[index];
    p.sheet = sheet;
    p.sprite = sheet->getSprite(p.spriteName);
    m_particles.add(p);
  }
}

void Particles::update(float dt) {
  for (int i = 0; i < m_particles.size();) {
    ParticleData& p = m_particles[i];
    p.age += dt;
    // Gone when its life is over, or when it was below the ground line as the frame
    // began (before this frame's motion).
    if (p.age > p.lifeTime || p.y > 0.f) {
      m_particles.remove(i);
      continue;
    }
    const ParticleSystemData* d = p.definition;
    p.vy += d->gravityY * dt;
    p.vx += d->gravityX * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.angle += p.angleVel * dt;
    const float t = p.age / p.lifeTime;
    p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * t;
    if (p.animated) {
      const int m = d->sprites.size();
      const int f = lang::Math::saturateToInt(std::ceil(double(m) * double(t)), 1, m);
      if (f != p.frame) {
        // The particle's own sheet: it stays whatever the registry has done since. A
        // sprite it no longer holds keeps the current one on screen.
        if (game::Sprite* next = p.sheet->getSprite(d->sprites[f - 1])) {
          p.sprite = next;
          p.spriteName = d->sprites[f - 1];
        }
        p.frame = f;
      }
    }
    ++i;
  }
}

void Particles::draw(gr::Context* context) {
  gr::RenderState2D& rs = context->getRenderState2D();
  const float topLeftX = m_game->getTopLeftX(), topLeftY = m_game->getTopLeftY();
  const float worldScale = m_game->getWorldScale();
  const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  for (int i = 0; i < m_particles.size(); ++i) {
    const ParticleData& p = m_particles[i];
    // The drawing divides by the scale, which passes 0 when an effect's scales change
    // sign over the life time: that instant shows nothing.
    if (p.scale == 0.f) continue;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    rs.rotation = {c, s, -s, c};
    rs.translation = math::float2(-topLeftX / p.scale, -topLeftY / p.scale);
    rs.scale = math::float2(worldScale * p.scale, worldScale * p.scale);
    rs.pivot = math::float2(float(p.sprite->getPivotX()), float(p.sprite->getPivotY()));
    p.sheet->drawSprite(context, p.sprite, p.x / p.scale, p.y / p.scale, pivot);
  }
}

void Particles::clearAll() { m_particles.resize(0); }
