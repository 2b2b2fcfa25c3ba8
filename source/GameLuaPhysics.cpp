// GameLua's physics world: the object, joint and collision-filter records, the script
// functions that create, change, query and remove objects and joints, and the contact
// callbacks of the world.
#include <GameLua.h>

void GameLua::addPhysicsFunctions(FunctionList&) {}

void GameLua::BeginContact(b2Contact*) {}

void GameLua::EndContact(b2Contact*) {}

bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}

bool GameLua::RayCollide(void*, b2Fixture*) { return false; }

void GameLua::removePhysicsObjects() {
  // Every body belongs to an object record; destroying a body destroys its joints.
  for (b2Body* body = m_world->GetBodyList(); body;) {
    b2Body* next = body->GetNext();
    m_world->DestroyBody(body);
    body = next;
  }
  m_joints.resize(0);
  m_renderObjects.clear();
}
