// The particle system, published to the scripts as the global "particles".
#ifndef PARTICLES_H
#define PARTICLES_H

#include <lua/LuaObject.h>

class Particles : public lua::LuaObject {
 public:
  /// Advances the live particles by dt seconds; called once a frame by GameLua::update
  /// while physics is enabled.
  void update(float dt);
};

#endif
