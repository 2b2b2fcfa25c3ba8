/*
 * Implements the physics fixture: main-script text that prepares the tables the world reads and
 * logs collisions, and helpers that read numbers, booleans and bodies back from the game.
 */
#include "PhysicsTestSupport.h"

namespace gamecore {

std::string physicsScript() {
  return R"(
objects.world = {}
objects.joints = {}
scoreTable = {blocks = {score = 0}}
blockTable = {damageFactors = {}}
hits = {}
function blockCollision(a, b, blow, damaged)
  hits[#hits + 1] = {"block", a, b, blow, damaged}
  if onBlock then onBlock(a, b, blow, damaged) end
end
function birdCollision(bird, other, blow, damage)
  hits[#hits + 1] = {"bird", bird, other, blow, damage}
  if onBird then onBird(bird, other, blow, damage) end
end
)";
}

void PhysicsTest::startWorld(const std::string& extra) { start(minimalGame(physicsScript() + extra)); }

float PhysicsTest::number(const std::string& expression) {
  runScript("testResult = " + expression);
  // The expression is assigned to the global testResult by runScript and read back by name.
  return game().getNumber("testResult");
}

bool PhysicsTest::boolean(const std::string& expression) {
  runScript("testResult = " + expression);
  return game().getBoolean("testResult");
}

b2Body* PhysicsTest::body(const char* name) {
  GameLua::RenderObjectData* record = game().findObject(name);
  // An unknown name gives null rather than a dereference.
  return record ? record->body : nullptr;
}

}  // namespace gamecore
