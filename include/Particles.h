// The particle system, published to the scripts as the global "particles": short-lived
// sprites that fly under their own gravity, turn, grow or shrink and disappear.
#ifndef PARTICLES_H
#define PARTICLES_H

#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaObject.h>

class GameLua;
namespace game {
class Resources;
class Sprite;
class SpriteSheet;
}  // namespace game
namespace gr {
class Context;
}
namespace lua {
class LuaState;
}

/// One effect, read once from particleTable.particles[name] and kept for the rest of
/// the run. Velocities are world pixels per second on each axis, angular velocities
/// radians per second, gravity world pixels per second squared, the life time seconds.
struct ParticleSystemData {
  lang::String name;
  lang::Array<lang::String> sprites;  // never empty
  lang::String sheet;                 // key of the sprite sheet that holds the sprites
  bool animated;                      // the sprites run through the list over the life time
  float minVel, maxVel;
  float minAngleVel, maxAngleVel;
  float minScaleBegin, maxScaleBegin;
  float minScaleEnd, maxScaleEnd;
  float lifeTime;                     // above 0
  float gravityX, gravityY;
};

/// One live particle.
struct ParticleData {
  lang::String effectName;
  lang::String spriteName;      // the current sprite's name
  float x, y;                   // world pixels (the space of setTopLeft, before the world scale)
  float vx, vy;                 // per second
  float angle;                  // radians
  float angleVel;
  float scaleBegin, scaleEnd;
  float scale;                  // current
  lang::Ptr<game::Sprite> sprite;      // the current sprite
  lang::Ptr<game::SpriteSheet> sheet;  // the sheet it draws through, held with it
  float age;                    // seconds lived
  float lifeTime;
  int frame;                    // current sprite number from 1 (animated effects)
  ParticleSystemData* definition;  // borrowed from Particles' definitions
  bool animated;

  ParticleData();
};

/// The scripts start an effect with particles.addParticles(name, count, x, y, width,
/// height, angle); the game advances the particles each frame while physics runs and
/// draws them with the world.
///
/// Limits: a call that would raise the live count above 40 makes half its count, and
/// the live count never exceeds 125.
///
/// Ownership: the game object, the registry and the interpreter are borrowed and
/// outlive this object. Particles hold their sprite and its sheet by counted
/// references, so a sheet released or replaced while they live keeps drawing the
/// sprite it had. Random numbers come from math::RandomUtil (the C library's rand).
/// Main thread only.
class Particles : public lua::LuaObject {
 public:
  /// Registers "addParticles" and stores the object as the global "particles".
  Particles(lua::LuaState* state, GameLua* game, game::Resources* resources);
  /// Frees the definitions.
  ~Particles() override;

  /// The script function. name's definition is built on first use from
  /// particleTable.particles[name] of the game's table (read strictly). Throws
  /// lua::LuaException, making no particle, for a missing or mistyped key, an effect
  /// without sprites, a life time not above 0, a scale bound of 0, a sheet that is not
  /// loaded or a sprite it lacks. angle in radians; width and height are the size of
  /// the turned rectangle centred at (x, y) the particles start in.
  void addParticles(const lang::String& name, float count, float x, float y, float width, float height, float angle);

  /// Ages and moves every particle by dt seconds; removes those whose life is over or
  /// that were below the ground line (y > 0) when the frame began.
  void update(float dt);
  /// Draws every particle with the game's camera, under the context's 2D render state,
  /// which it changes in place and leaves as the last particle set it.
  void draw(gr::Context* context);
  /// Removes every live particle; the definitions stay.
  void clearAll();

  /// The live particles, oldest first.
  const lang::Array<ParticleData>& particles() const { return m_particles; }

 private:
  GameLua* m_game;                // borrowed: owner of "particleTable" and the camera
  game::Resources* m_resources;   // borrowed: the sprite sheets
  lang::Array<ParticleData> m_particles;                        // oldest first
  lang::Hashtable<lang::String, ParticleSystemData*> m_definitions;  // owned

  /// The stored definition, or a new one read and checked (stored only when whole).
  ParticleSystemData* definition(const lang::String& name);

  Particles(const Particles&) = delete;
  Particles& operator=(const Particles&) = delete;
};

#endif
