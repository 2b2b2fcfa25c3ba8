// The physics world's fixture: a started game whose main script prepares the tables
// the world needs ("objects".world and .joints, "blockTable", "scoreTable") and
// records every collision callback in "hits" as {kind, name, name, blow, damaged or
// damage}; the callbacks also call onBlock / onBird when the test defines them.
//
//   PhysicsTest: startWorld(); run("createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, false)");
//   frame(0.05f); number("objects.world.b.y");
#ifndef TESTS_GAME_PHYSICSTESTSUPPORT_H
#define TESTS_GAME_PHYSICSTESTSUPPORT_H

#include "GameTestSupport.h"

#include <box2d/box2d.h>

#include <string>

namespace gamecore {

/// The lines the physics tests add to the main script.
std::string physicsScript();

/// Script text that makes a static ground 40 units wide whose top is at y = 10.
const char* const GROUND = "createBox('ground', '', 0, 10.5, 40, 1, 0, 0.5, 0, true, false)";

class PhysicsTest : public GameTest {
 protected:
  /// Starts the game with physicsScript() and extra in its main script.
  void startWorld(const std::string& extra = "");
  /// Runs Lua text in the game's table.
  void run(const std::string& code) { runScript(code); }
  /// A Lua expression that must give a number, a boolean.
  float number(const std::string& expression);
  bool boolean(const std::string& expression);
  /// One frame of GameLua with the time step dt.
  void frame(float dt) { game().update(dt); }
  /// count frames with the time step dt.
  void frames(int count, float dt = 1.f / 30.f) {
    for (int i = 0; i < count; ++i) frame(dt);
  }
  /// The body of the object, or null.
  b2Body* body(const char* name);
  b2World* world() { return game().getWorld(); }
};

}  // namespace gamecore

#endif
