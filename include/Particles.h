// The particle system, published to the scripts as the global "particles".
#ifndef PARTICLES_H
#define PARTICLES_H

#include <lua/LuaObject.h>

class Particles : public lua::LuaObject {};

#endif
