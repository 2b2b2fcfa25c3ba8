// GameLua's collision damage model: what a new contact between two objects does to
// their strengths, the score and a bird's speed, and the scripts' collision callbacks.
//
// The rules read their tuning from the scripts' tables: "blockTable" (its
// "damageFactors"), "scoreTable".blocks.score and the objects' description tables
// ("strength", "defence", "material", "damageFactors", "useLegacyCollisionPath").
// A value the rules test first ("strength", "defence", a multiplier) counts only when
// it is exactly a number; every other value is read strictly and a missing one ends
// the frame with lua::LuaException.
#include <GameLua.h>

#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <lua.h>

#include <algorithm>
#include <cmath>

namespace {

const float BLOW_DIVISOR = 10.f;   // blow = momentum / 10
const float LEGACY_FACTOR = 1.75f;
const float SCORE_FACTOR = 10.f;   // points per point of damage

// Raw reads of a field whose type the rules test first (the table handles' testers
// accept a string that converts to a number).
class Fields {
 public:
  explicit Fields(lua_State* lua) : m_lua(lua) {}

  /// The field when it is exactly a number.
  bool number(const lua::LuaTable& table, const lang::String& key, float* value) {
    lua::LuaStackRestore guard(m_lua);
    if (push(table, key) != LUA_TNUMBER) return false;
    *value = float(lua_tonumber(m_lua, -1));
    return true;
  }

  /// True when the field is the boolean true.
  bool isTrue(const lua::LuaTable& table, const lang::String& key) {
    lua::LuaStackRestore guard(m_lua);
    return push(table, key) == LUA_TBOOLEAN && lua_toboolean(m_lua, -1);
  }

 private:
  lua_State* m_lua;

  int push(const lua::LuaTable& table, const lang::String& key) {
    lua::LuaState::pushTable(m_lua, &table);
    lua::LuaState::pushString(m_lua, key);
    lua_rawget(m_lua, -2);
    return lua_type(m_lua, -1);
  }
};

// A block's share of a blow: lowers its "strength" by what its "defence" lets
// through. Returns whether the block counts as damaged; damage is what it lost, never
// negative (a block already below 0 has nothing left to lose).
bool hitBlock(Fields& fields, lua::LuaTable& table, float blow, float* damage) {
  *damage = 0.f;
  float strength = 0.f;
  if (!fields.number(table, "strength", &strength)) return true;  // cannot be damaged, but counts
  float defence = 0.f;
  fields.number(table, "defence", &defence);
  if (blow < defence) return false;
  const float d = blow - defence;
  const float left = strength - d;
  table.setNumber("strength", left);
  *damage = left < 0.f ? std::max(strength, 0.f) : d;
  return true;
}

// The share of a bird's speed that it keeps after breaking through; 1 (unchanged)
// where the rule gives no finite answer: no blow, a massless bird, or tuning numbers
// that are not finite. So no velocity that is not finite reaches a body.
float keptShare(float fraction) { return std::isfinite(fraction) ? std::min(1.f, fraction) : 1.f; }

}  // namespace

void GameLua::BeginContact(b2Contact* contact) {
  if (m_loading || m_editing) return;
  // Once a callback has failed, the frame ends when the step is done: no further
  // script call in this step.
  if (m_contactError) return;
  // Box2D is not exception-safe, so nothing may unwind through the step: whatever the
  // damage model or a script callback throws (an engine exception, a Lua error, or
  // anything else) is kept here and thrown again once the step has returned
  // (GameLua::advanceWorld). Nothing returns into the script that failed.
  try {
    contactDamage(contact);
  } catch (...) {
    m_contactError = std::current_exception();
  }
}

void GameLua::contactDamage(b2Contact* contact) {
  b2Body* bodyA = contact->GetFixtureA()->GetBody();
  b2Body* bodyB = contact->GetFixtureB()->GetBody();
  const BodyLink* linkA = reinterpret_cast<const BodyLink*>(bodyA->GetUserData().pointer);
  const BodyLink* linkB = reinterpret_cast<const BodyLink*>(bodyB->GetUserData().pointer);
  if (!linkA || !linkB) return;
  // The records stay where they are during the callbacks: while the world steps, no
  // record can be added or removed (checkUnlocked).
  RenderObjectData* a = findObject(linkA->name);
  RenderObjectData* b = findObject(linkB->name);
  if (!a || !b) return;

  const lua::LuaTable world = m_objectsTable.getTable("world");
  const lua::LuaTable blocks = getTable("blockTable");
  if (!world.isTable(a->name) || !world.isTable(b->name)) return;
  Fields fields(lua());

  if (!a->isBird && !b->isBird) {
    const b2Vec2 momentum = bodyA->GetMass() * bodyA->GetLinearVelocity() - bodyB->GetMass() * bodyB->GetLinearVelocity();
    const float blow = momentum.Length() / BLOW_DIVISOR;
    getTable("scoreTable").getTable("blocks").getNumber("score");  // a bad score table fails before any change
    float damageA = 0.f;
    float damageB = 0.f;
    const bool damagedA = hitBlock(fields, a->table, blow, &damageA);
    const bool damagedB = hitBlock(fields, b->table, blow, &damageB);
    call("blockCollision", a->name, b->name, blow, damagedA || damagedB);
    const float sum = damageA + damageB;
    if (sum > 0.f) {
      // Read after the callback, so a change the script made to the score is kept.
      lua::LuaTable score = getTable("scoreTable").getTable("blocks");
      score.setNumber("score", score.getNumber("score") + std::floor(sum) * SCORE_FACTOR);
    }
    return;
  }

  if (a->isBird && b->isBird) {
    const float speedA = bodyA->GetLinearVelocity().Length();
    const float speedB = bodyB->GetLinearVelocity().Length();
    const float blow = speedA > speedB ? bodyA->GetMass() * speedA / BLOW_DIVISOR : bodyB->GetMass() * speedB / BLOW_DIVISOR;
    call("birdCollision", a->name, b->name, blow, 0.f);
    return;
  }

  RenderObjectData* bird = a->isBird ? a : b;
  RenderObjectData* other = a->isBird ? b : a;
  bird->table.getString("material");
  const lang::String material = other->table.getString("material");
  const lang::String factorsName = bird->table.getString("damageFactors");
  const lua::LuaTable factors = blocks.getTable("damageFactors").getTable(factorsName);
  const lua::LuaTable damageMultipliers = factors.getTable("damageMultiplier");
  const lua::LuaTable velocityMultipliers = factors.getTable("velocityMultiplier");
  float damageMultiplier = 1.f;
  float velocityMultiplier = 1.f;
  fields.number(damageMultipliers, material, &damageMultiplier);
  fields.number(velocityMultipliers, material, &velocityMultiplier);
  const bool legacy = fields.isTrue(bird->table, "useLegacyCollisionPath");

  b2Body* body = bird->body;
  const float mass = body->GetMass();
  const b2Vec2 velocity = body->GetLinearVelocity();
  const float blow = mass * velocity.Length() / BLOW_DIVISOR * damageMultiplier;

  float damage = 0.f;
  float strength = 0.f;
  lua::LuaTable target = world.getTable(other->name);  // objects.world's table, not the record's
  if (fields.number(target, "strength", &strength)) {
    float defence = 0.f;
    fields.number(target, "defence", &defence);
    damage = blow - defence;
    if (damage > 0.f) {
      const float left = strength - damage;
      target.setNumber("strength", left);
      if (left < 0.f) {
        // The object breaks: the bird passes through it in this step and goes on slower.
        if (legacy) {
          const float share = keptShare(-left / mass / blow * BLOW_DIVISOR * LEGACY_FACTOR);
          if (body->GetType() != b2_staticBody) body->SetLinearVelocity(share * velocity);
        } else {
          const float share = keptShare((blow - strength) / blow * velocityMultiplier);
          bird->hasPendingVelocity = true;
          bird->pendingVelocityX = share * velocity.x;
          bird->pendingVelocityY = share * velocity.y;
        }
        contact->SetEnabled(false);
        damage = strength;
      }
    }
  }
  call("birdCollision", bird->name, other->name, blow, std::floor(std::max(damage, 0.f)));
}
