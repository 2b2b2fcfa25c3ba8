// GameLua's physics world: the object, joint and collision-filter records, the script
// functions that create, change, query and remove objects and joints, and the contact
// filter. The damage model is in GameLuaDamage.cpp, the per-frame step in
// GameLuaStep.cpp.
//
// Box2D 2.4 keeps no awake flag for static bodies, while the game's rules count a
// static body as awake from its creation until it is put to sleep (by "setSleeping",
// or together with the pile that rests on it). BodyLink::staticAwake carries that flag;
// isAwake() is the one place that reads it.
#include <GameLua.h>

#include <GameApp.h>

#include <game/Resources.h>
#include <game/SpriteSheet.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Math.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <algorithm>
#include <cmath>

namespace {

const float TWO_PI = 2.f * lang::Math::PI;

// The "type" of a description table.
const char* const BOX = "box";
const char* const CIRCLE = "circle";
const char* const POLYGON = "polygon";

// ---- Checks at the script edge -------------------------------------------------------

[[noreturn]] void scriptError(const lang::Format& message) { lang::throwError(lua::LuaException(message)); }

void requireFinite(const char* function, const char* what, float value) {
  if (!std::isfinite(value)) scriptError(lang::Format("{0}: {1} is not a finite number", function, what));
}

void requirePositive(const char* function, const char* what, float value) {
  requireFinite(function, what, value);
  if (!(value > 0.f)) scriptError(lang::Format("{0}: {1} must be greater than 0", function, what));
}

// Friction and restitution may be any finite number; a density must not be negative
// (the world's mass properties assume it).
void checkMaterial(const char* function, float density, float friction, float restitution) {
  requireFinite(function, "density", density);
  if (density < 0.f) scriptError(lang::Format("{0}: density must not be negative", function));
  requireFinite(function, "friction", friction);
  requireFinite(function, "restitution", restitution);
}

// Twice the signed area of the triangle o, a, b.
float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); }

// The area of the convex hull of the points that stay apart after the world's welding
// of close points (closer than half the linear slop): what the polygon shape will be
// built from. 0 when fewer than three such points remain.
float hullArea(const lang::Array<math::float2>& vertices) {
  b2Vec2 points[b2_maxPolygonVertices];
  int count = 0;
  const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (int i = 0; i < vertices.size() && count < b2_maxPolygonVertices; ++i) {
    const b2Vec2 v(vertices[i].x, vertices[i].y);
    bool unique = true;
    for (int j = 0; j < count && unique; ++j) unique = b2DistanceSquared(v, points[j]) >= weld;
    if (unique) points[count++] = v;
  }
  if (count < 3) return 0.f;
  // Monotone chain over the points sorted by x, then y.
  std::sort(points, points + count, [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  b2Vec2 hull[2 * b2_maxPolygonVertices];
  int k = 0;
  for (int i = 0; i < count; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
    hull[k++] = points[i];
  }
  for (int i = count - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
    hull[k++] = points[i];
  }
  if (k - 1 < 3) return 0.f;
  float area = 0.f;
  for (int i = 0; i + 1 < k; ++i) area += b2Cross(hull[i], hull[i + 1]);
  return 0.5f * area;
}

game::Sprite* findSprite(game::Resources* resources, const lang::String& name) {
  if (!name.hasData()) return nullptr;
  game::SpriteSheet* sheet = resources->findSheet(name);
  game::Sprite* sprite = sheet ? sheet->getSprite(name) : nullptr;
  if (!sprite) lang::Debug::printf("Sprite not found: %s\n", name.c_str());
  return sprite;
}

// The distance joint's spring: 4 Hz at a damping ratio of 0.5, from the masses the
// two bodies have now.
void setSpring(b2DistanceJoint* joint) {
  float stiffness = 0.f;
  float damping = 0.f;
  b2LinearStiffness(stiffness, damping, 4.f, 0.5f, joint->GetBodyA(), joint->GetBodyB());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

// Takes back a body or joint just made when the rest of its creation fails (the
// interpreter or an array out of memory), so the world keeps nothing without a record.
class WorldUndo {
 public:
  WorldUndo(b2World* world, b2Body* body) : m_world(world), m_body(body), m_joint(nullptr) {}
  WorldUndo(b2World* world, b2Joint* joint) : m_world(world), m_body(nullptr), m_joint(joint) {}
  ~WorldUndo() {
    if (m_body) m_world->DestroyBody(m_body);
    if (m_joint) m_world->DestroyJoint(m_joint);
  }
  void keep() {
    m_body = nullptr;
    m_joint = nullptr;
  }

 private:
  b2World* m_world;
  b2Body* m_body;
  b2Joint* m_joint;
};

}  // namespace

// ---- Records -------------------------------------------------------------------------

GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) {
  // containsKey first: get() of a missing key prepares a pair for it.
  return m_renderObjects.containsKey(name) ? &m_renderObjects.get(name) : nullptr;
}

bool GameLua::isAwake(const RenderObjectData& record) {
  if (record.body->GetType() == b2_staticBody) return record.link->staticAwake;
  return record.body->IsAwake();
}

void GameLua::checkUnlocked() const {
  if (m_world->IsLocked()) scriptError(lang::Format("world is locked"));
}

// ---- Creating objects -------------------------------------------------------------------

void GameLua::createBox(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                        float height, float density, float friction, float restitution, bool collides, bool isBird) {
  requirePositive("createBox", "width", width);
  requirePositive("createBox", "height", height);
  b2PolygonShape shape;
  shape.SetAsBox(width / 2.f, height / 2.f);
  createObject("createBox", BOX, name, sprite, x, y, shape, density, friction, restitution, collides, isBird, width, height, -1.f);
}

void GameLua::createCircle(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
                           float density, float friction, float restitution, bool isBird) {
  requirePositive("createCircle", "radius", radius);
  b2CircleShape shape;
  shape.m_radius = radius;
  createObject("createCircle", CIRCLE, name, sprite, x, y, shape, density, friction, restitution, true, isBird, 0.f, 0.f, radius);
}

void GameLua::createPolygon(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                            float height, float density, float friction, float restitution, bool, bool isBird) {
  requireFinite("createPolygon", "width", width);
  requireFinite("createPolygon", "height", height);
  const int count = m_vertices.size();
  if (count < 3 || count > b2_maxPolygonVertices) {
    scriptError(lang::Format("createPolygon: the vertex list holds {0} points, a polygon needs 3 to 8", count));
  }
  b2Vec2 points[b2_maxPolygonVertices];
  for (int i = 0; i < count; ++i) {
    requireFinite("createPolygon", "a vertex", m_vertices[i].x);
    requireFinite("createPolygon", "a vertex", m_vertices[i].y);
    points[i].Set(m_vertices[i].x, m_vertices[i].y);
  }
  // The shape would silently become a unit box (or lose its mass) if its points do not
  // span an area.
  if (!(hullArea(m_vertices) > b2_epsilon)) {
    scriptError(lang::Format("createPolygon: the points of {0} span no area", name));
  }
  b2PolygonShape shape;
  shape.Set(points, count);
  createObject("createPolygon", POLYGON, name, sprite, x, y, shape, density, friction, restitution, true, isBird, width, height, -1.f);
}

void GameLua::createObject(const char* function, const char* type, const lang::String& name,
                           const lang::String& sprite, float x, float y,
                           const b2Shape& shape, float density, float friction, float restitution, bool collides,
                           bool isBird, float width, float height, float radius) {
  requireFinite(function, "x", x);
  requireFinite(function, "y", y);
  checkMaterial(function, density, friction, restitution);
  checkUnlocked();
  // Every table is read before anything changes.
  lua::LuaTable world = m_objectsTable.getTable("world");
  lua::LuaTable joints;
  if (hasJointsOf(name)) joints = m_objectsTable.getTable("joints");

  // The description table, all but the mass, before the world changes.
  lua::LuaTable table(m_luaState);
  table.setString("name", name);
  table.setString("sprite", sprite);
  table.setString("type", type);
  table.setNumber("x", x);
  table.setNumber("y", y);
  if (radius > 0.f) {
    table.setNumber("radius", radius);
  } else {
    table.setNumber("width", width);
    table.setNumber("height", height);
  }
  table.setNumber("angle", 0.f);
  table.setNumber("density", density);
  table.setNumber("friction", friction);
  table.setNumber("restitution", restitution);
  table.setNumber("xVel", 0.f);
  table.setNumber("yVel", 0.f);

  RenderObjectData record;
  record.name = name;
  record.spriteName = sprite;
  record.useSprite(findSprite(m_resources, sprite));
  record.link = new BodyLink;
  record.link->name = name;

  // A name in use is taken over: its body and the joints on it go.
  if (RenderObjectData* old = findObject(name)) {
    destroyBody(old->body);
    m_renderObjects.remove(name);
  }
  removeJointsOf(name, joints);

  b2BodyDef bodyDef;
  bodyDef.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
  bodyDef.position.Set(x, y);
  bodyDef.angle = 0.f;
  bodyDef.linearDamping = 0.f;
  bodyDef.angularDamping = 1.f;
  bodyDef.allowSleep = true;
  bodyDef.awake = true;
  bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BodyLink*>(record.link));
  b2Body* body = m_world->CreateBody(&bodyDef);

  b2FixtureDef fixtureDef;
  fixtureDef.shape = &shape;
  fixtureDef.density = density;
  fixtureDef.friction = friction;
  fixtureDef.restitution = restitution;
  fixtureDef.isSensor = false;
  fixtureDef.filter.categoryBits = 1;
  fixtureDef.filter.maskBits = 0xFFFF;
  fixtureDef.filter.groupIndex = 0;
  if (!collides) fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(&m_userData[0]);
  body->CreateFixture(&fixtureDef);
  if (isBird && type != BOX) body->SetAngularDamping(2.f);

  record.body = body;
  record.size = radius > 0.f ? radius : -1.f;
  record.snapshots[0] = record.snapshots[1] = Pose{x, y, 0.f};
  record.renderX = x;
  record.renderY = y;
  record.renderAngle = 0.f;
  record.isBird = isBird;
  record.rolls = shape.GetType() == b2Shape::e_circle;
  WorldUndo undo(m_world, body);
  table.setNumber("mass", body->GetMass());
  world.setTable(name, table);
  record.table = table;
  m_renderObjects[name] = record;
  undo.keep();
}

// ---- Removing objects and joints ----------------------------------------------------------

void GameLua::destroyBody(b2Body* body) {
  // A touching contact that goes with the body wakes the bodies on its other side,
  // static ones included (Box2D wakes only the others).
  for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
    if (edge->contact->IsTouching() && edge->other->GetType() == b2_staticBody) {
      if (BodyLink* link = reinterpret_cast<BodyLink*>(edge->other->GetUserData().pointer)) link->staticAwake = true;
    }
  }
  // The joints on the body go with it; no record may keep them.
  for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
    for (int i = 0; i < m_joints.size(); ++i) {
      if (m_joints[i].joint == edge->joint) m_joints[i].joint = nullptr;
    }
  }
  m_world->DestroyBody(body);
}

bool GameLua::hasJointsOf(const lang::String& name) const {
  for (int i = 0; i < m_joints.size(); ++i) {
    if (m_joints[i].end1.compareTo(name) == 0 || m_joints[i].end2.compareTo(name) == 0) return true;
  }
  return false;
}

void GameLua::removeJointsOf(const lang::String& name, lua::LuaTable& joints) {
  for (int i = 0; i < m_joints.size();) {
    const jointData& joint = m_joints[i];
    if (joint.end1.compareTo(name) != 0 && joint.end2.compareTo(name) != 0) {
      ++i;
      continue;
    }
    joints.remove(joint.name);
    if (joint.joint) m_world->DestroyJoint(joint.joint);
    m_joints.remove(i);
  }
}

void GameLua::removeObject(const lang::String& name) {
  checkUnlocked();
  // Every table is read before anything changes.
  lua::LuaTable joints;
  if (hasJointsOf(name)) joints = m_objectsTable.getTable("joints");
  if (RenderObjectData* record = findObject(name)) {
    destroyBody(record->body);
    m_renderObjects.remove(name);
  }
  removeJointsOf(name, joints);
}

void GameLua::removePhysicsObjects() {
  checkUnlocked();
  // Every body belongs to an object record; destroying a body destroys its joints.
  for (b2Body* body = m_world->GetBodyList(); body;) {
    b2Body* next = body->GetNext();
    m_world->DestroyBody(body);
    body = next;
  }
  m_joints.resize(0);
  m_renderObjects.clear();
}

// ---- The polygon vertex list ----------------------------------------------------------------

void GameLua::clearVertices() { m_vertices.resize(0); }

void GameLua::addVertex(float x, float y) { m_vertices.add(math::float2(x, y)); }

// ---- Joints ------------------------------------------------------------------------------

int GameLua::createJoint(lua::LuaState* state) {
  const lang::String name(state->toString(1));
  const lang::String end1(state->toString(2));
  const lang::String end2(state->toString(3));
  const float type = state->toNumber(4);
  int coordType = 0;
  if (state->type(5) == lua::LuaState::TYPE_NUMBER) {
    coordType = lang::Math::saturateToInt(std::floor(double(state->toNumber(5)) + 0.5));
  }
  float given[4] = {0.f, 0.f, 0.f, 0.f};
  const bool distance = type == 1.f;
  if (distance && (coordType == 1 || coordType == 2)) {
    for (int i = 0; i < 4; ++i) {
      given[i] = state->toNumber(6 + i);
      requireFinite("createJoint", "an anchor", given[i]);
    }
  }
  checkUnlocked();
  lua::LuaTable joints = m_objectsTable.getTable("joints");

  b2Body* bodyA = nullptr;
  b2Body* bodyB = nullptr;
  if (distance) {
    RenderObjectData* a = findObject(end1);
    RenderObjectData* b = findObject(end2);
    if (!a || !b) scriptError(lang::Format("createJoint: joint {0} names no object {1}", name, a ? end2 : end1));
    if (a == b) scriptError(lang::Format("createJoint: joint {0} joins {1} to itself", name, end1));
    bodyA = a->body;
    bodyB = b->body;
  }

  lua::LuaTable table(m_luaState);
  table.setString("name", name);
  table.setString("end1", end1);
  table.setString("end2", end2);
  table.setNumber("type", type);
  table.setNumber("coordType", float(coordType));

  jointData record;
  record.name = name;
  record.end1 = end1;
  record.end2 = end2;
  if (distance) {
    b2DistanceJointDef def;
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.collideConnected = false;
    float published[4];
    const b2Vec2 posA = bodyA->GetPosition();
    const b2Vec2 posB = bodyB->GetPosition();
    if (coordType == 1) {
      // World points, taken relative to the origins without turning them into the
      // bodies' frames.
      const b2Vec2 pointA(given[0], given[1]);
      const b2Vec2 pointB(given[2], given[3]);
      def.localAnchorA = pointA - posA;
      def.localAnchorB = pointB - posB;
      def.length = b2Distance(pointA, pointB);
      std::copy(given, given + 4, published);
    } else if (coordType == 2) {
      def.localAnchorA.Set(given[0], given[1]);
      def.localAnchorB.Set(given[2], given[3]);
      def.length = b2Distance(bodyA->GetWorldPoint(def.localAnchorA), bodyB->GetWorldPoint(def.localAnchorB));
      std::copy(given, given + 4, published);
    } else {
      def.localAnchorA.SetZero();
      def.localAnchorB.SetZero();
      def.length = coordType == 0 ? b2Distance(posA, posB) : 1.f;
      const float origins[4] = {posA.x, posA.y, posB.x, posB.y};
      std::copy(origins, origins + 4, published);
    }
    // Box2D 2.4 makes a rigid rod unless the spring and the free range are given.
    def.minLength = 0.f;
    def.maxLength = b2_maxFloat;
    b2LinearStiffness(def.stiffness, def.damping, 4.f, 0.5f, bodyA, bodyB);
    table.setNumber("x1", published[0]);
    table.setNumber("y1", published[1]);
    table.setNumber("x2", published[2]);
    table.setNumber("y2", published[3]);
    joints.setTable(name, table);
    record.joint = m_world->CreateJoint(&def);
  } else {
    joints.setTable(name, table);
  }
  WorldUndo undo(m_world, record.joint);
  m_joints.add(record);
  undo.keep();
  return 0;
}

void GameLua::destroyJoint(const lang::String& name) {
  checkUnlocked();
  for (int i = 0; i < m_joints.size(); ++i) {
    if (m_joints[i].name.compareTo(name) != 0) continue;
    lua::LuaTable joints = m_objectsTable.getTable("joints");
    joints.remove(name);
    if (m_joints[i].joint) m_world->DestroyJoint(m_joints[i].joint);
    m_joints.remove(i);
    return;
  }
}

// ---- Forces, poses and velocities -------------------------------------------------------------

void GameLua::applyImpulse(const lang::String& name, float impulseX, float impulseY, float pointX, float pointY) {
  for (float v : {impulseX, impulseY, pointX, pointY}) requireFinite("applyImpulse", "an argument", v);
  if (RenderObjectData* record = findObject(name)) {
    record->body->ApplyLinearImpulse(b2Vec2(impulseX, impulseY), b2Vec2(pointX, pointY), true);
  }
}

void GameLua::applyForce(const lang::String& name, float forceX, float forceY, float pointX, float pointY) {
  for (float v : {forceX, forceY, pointX, pointY}) requireFinite("applyForce", "an argument", v);
  if (RenderObjectData* record = findObject(name)) {
    record->body->ApplyForce(b2Vec2(forceX, forceY), b2Vec2(pointX, pointY), true);
  }
}

void GameLua::setPosition(const lang::String& name, float x, float y) {
  requireFinite("setPosition", "x", x);
  requireFinite("setPosition", "y", y);
  checkUnlocked();
  RenderObjectData* record = findObject(name);
  if (!record) return;
  record->table.setNumber("x", x);
  record->table.setNumber("y", y);
  record->body->SetTransform(b2Vec2(x, y), record->body->GetAngle());
  record->renderX = x;
  record->renderY = y;
  for (Pose& pose : record->snapshots) {
    pose.x = x;
    pose.y = y;
  }
}

void GameLua::setRotation(const lang::String& name, float angle) {
  requireFinite("setRotation", "angle", angle);
  checkUnlocked();
  RenderObjectData* record = findObject(name);
  if (!record) return;
  float a = std::fmod(angle, TWO_PI);
  if (a < 0.f) a += TWO_PI;
  record->table.setNumber("angle", a);
  record->body->SetTransform(record->body->GetPosition(), a);
  record->renderAngle = a;
  for (Pose& pose : record->snapshots) pose.angle = a;
}

void GameLua::setVelocity(const lang::String& name, float vx, float vy) {
  requireFinite("setVelocity", "vx", vx);
  requireFinite("setVelocity", "vy", vy);
  RenderObjectData* record = findObject(name);
  // A static body ignores it; a velocity other than 0 wakes the body, so that it is
  // not lost on a sleeping one.
  if (record) record->body->SetLinearVelocity(b2Vec2(vx, vy));
}

void GameLua::setAngularVelocity(const lang::String& name, float w) {
  requireFinite("setAngularVelocity", "w", w);
  RenderObjectData* record = findObject(name);
  if (record) record->body->SetAngularVelocity(w);
}

void GameLua::setSleeping(const lang::String& name, bool sleeping) {
  RenderObjectData* record = findObject(name);
  if (!record) return;
  record->body->SetAwake(!sleeping);
  if (record->body->GetType() == b2_staticBody) record->link->staticAwake = !sleeping;
}

// ---- Looks and kinds ------------------------------------------------------------------------

void GameLua::setSprite(const lang::String& name, const lang::String& sprite) {
  if (RenderObjectData* record = findObject(name)) record->useSprite(findSprite(m_resources, sprite));
}

void GameLua::setTexture(const lang::String& name, const lang::String& sheetName) {
  RenderObjectData* record = findObject(name);
  if (!record) return;
  game::SpriteSheet* sheet = m_resources->getSpriteSheet(sheetName);
  record->mask = sheet ? sheet->getImage() : nullptr;
}

void GameLua::setMaterial(const lang::String& name, const lang::String& material) {
  RenderObjectData* record = findObject(name);
  if (!record) return;
  if (material.compareTo("wood") == 0) record->rollMaterial = 1;
  else if (material.compareTo("rock") == 0) record->rollMaterial = 2;
  else if (material.compareTo("light") == 0) record->rollMaterial = 3;
}

void GameLua::setObjectParameter(const lang::String& name, float parameter, float value) {
  const int which = lang::Math::saturateToInt(parameter);
  if (which == 2) checkUnlocked();
  RenderObjectData* record = findObject(name);
  if (!record) return;
  if (which == 1) {
    record->inFront = lang::Math::saturateToInt(value) == 1;
  } else if (which == 2) {
    b2Body* body = record->body;
    const b2BodyType type = value != 0.f ? b2_dynamicBody : b2_staticBody;
    if (body->GetType() == type) return;
    body->SetType(type);
    // A dynamic body always has a mass: without density it weighs 1 and does not
    // turn, as the game's levels expect (Box2D 2.4 would leave it massless, and
    // gravity would not move it).
    if (type == b2_dynamicBody && body->GetMass() == 0.f) {
      b2MassData mass;
      mass.mass = 1.f;
      mass.center.SetZero();
      mass.I = 0.f;
      body->SetMassData(&mass);
    }
    // A new type wakes the body, a static one included, and changes the mass that the
    // springs of its joints were tuned to.
    record->link->staticAwake = true;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
      if (edge->joint->GetType() == e_distanceJoint) setSpring(static_cast<b2DistanceJoint*>(edge->joint));
    }
  }
}

// ---- Queries ---------------------------------------------------------------------------------

float GameLua::getAngle(const lang::String& name) {
  const RenderObjectData* record = findObject(name);
  return record ? record->renderAngle : 0.f;
}

int GameLua::getWorldPoint(lua::LuaState* state) {
  const lang::String name(state->toString(1));
  const float x = state->toNumber(2);
  const float y = state->toNumber(3);
  const RenderObjectData* record = findObject(name);
  if (!record) scriptError(lang::Format("getWorldPoint: no object {0}", name));
  const b2Vec2 point = record->body->GetWorldPoint(b2Vec2(x, y));
  state->pushNumber(point.x);
  state->pushNumber(point.y);
  return 2;
}

// ---- World settings --------------------------------------------------------------------------

void GameLua::setPhysicsEnabled(bool enabled) { m_physicsEnabled = enabled; }

void GameLua::setPhysicsSimulationScale(float scale) { m_simulationScale = scale; }

void GameLua::setEditing(bool editing) { m_editing = editing; }

void GameLua::setTopLeft(float x, float y) {
  m_topLeftX = x;
  m_topLeftY = y;
}

void GameLua::setWorldScale(float scale) {
  m_worldScale = scale;
  // Both zooms alike: the next frame passes no zoom change on to "zoomLevel".
  GameApp* app = static_cast<GameApp*>(m_application);
  app->m_zoom = scale;
  app->m_previousZoom = scale;
}

void GameLua::setLevelLimits(float a, float, float c, float) {
  m_levelMinX = lang::Math::saturateToInt(a);
  m_levelMaxX = lang::Math::saturateToInt(c);
}

// ---- Contact filter ----------------------------------------------------------------------------

bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  // Only a box made with collides false carries an entry; categories, masks and groups
  // are not consulted.
  const userData* a = reinterpret_cast<const userData*>(fixtureA->GetUserData().pointer);
  const userData* b = reinterpret_cast<const userData*>(fixtureB->GetUserData().pointer);
  const bool collidesA = a ? a->collides : true;
  return b ? collidesA && b->collides : collidesA;
}

bool GameLua::RayCollide(void*, b2Fixture*) { return false; }

void GameLua::EndContact(b2Contact*) {}
