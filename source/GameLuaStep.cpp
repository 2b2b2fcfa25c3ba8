// GameLua's frame: what the scripts see of the screen, the zoom and the touches, the
// physics step and the state it publishes, the rolling sounds, the script's "update"
// and the particles, in this order.
#include <GameLua.h>

#include <GameApp.h>
#include <Particles.h>

#include <audio/AudioOutput.h>
#include <game/Resources.h>
#include <lang/Math.h>

#include <framework/App.h>
#include <gr/Context.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The world's clock: fixed steps of 1/30 s; a step is kept for interpolation when no
// more than two steps' time is left after it.
const float STEP = 1.f / 30.f;
const float KEEP = 2.f / 30.f;
const int VELOCITY_ITERATIONS = 10;
const int POSITION_ITERATIONS = 10;
const float TWO_PI = 2.f * lang::Math::PI;

// Published states: an object with mass below this y (world units) or beyond the
// level's limits is frozen; one faster than 3 units/s or turning faster than
// 0.1 rad/s (signed) is moving.
const float FLOOR_Y = 20.f;
const float MOVING_SPEED2 = 9.f;
const float MOVING_SPIN = 0.1f;

}  // namespace

void GameLua::update(float dt) {
  phaseBegins(PHASE_PUBLICATION);
  setNumber("screenWidth", float(m_renderContext->width()));
  setNumber("screenHeight", float(m_renderContext->height()));

  // Half of each zoom change reaches the scripts.
  GameApp* app = static_cast<GameApp*>(m_application);
  if (app->m_zoom != app->m_previousZoom) {
    const double change = (double(app->m_zoom) - double(app->m_previousZoom)) * 0.5;
    setNumber("zoomLevel", float(double(getNumber("zoomLevel")) + change));
  }

  // Touches by the decimal text of the whole identifier: identifiers are pointer-sized,
  // and two touches that differ only in their high bits are still two entries.
  lua::LuaTable touches(m_luaState);
  const lang::Array<framework::TouchEvent>& list = m_application->touches();
  for (int i = 0; i < list.size(); ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "%ju", std::uintmax_t(list[i].id));
    lua::LuaTable touch(m_luaState);
    touch.setNumber("x", float(list[i].x));
    touch.setNumber("y", float(list[i].y));
    touches.setTable(key, touch);
  }
  setTable("touches", touches);
  setNumber("touchcount", float(list.size()));

  float volumes[3] = {0.f, 0.f, 0.f};  // rolling: wood, rock, light
  if (m_physicsEnabled) {
    phaseBegins(PHASE_PHYSICS);
    advanceWorld(dt);
    phaseBegins(PHASE_PUBLICATION);
    interpolatePoses();
    publishStates(volumes);
  }
  updateRollingSounds(volumes);

  phaseBegins(PHASE_SCRIPT);
  call("update", dt, dt);

  if (m_physicsEnabled && m_particles) {
    phaseBegins(PHASE_PHYSICS);
    m_particles->update(dt);
  }
  phaseBegins(PHASE_DONE);
}

// ---- The physics step ------------------------------------------------------------------

void GameLua::advanceWorld(float dt) {
  m_accumulator += dt;
  while (m_accumulator >= STEP) {
    beforeStep();
    m_world->Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    afterStep();
    m_accumulator -= STEP;
    // Only the last two steps of a frame can count: a step is kept when no more than
    // two steps' time is left after it.
    if (m_accumulator <= KEEP) {
      m_snapshotIndex ^= 1;
      lang::HashtableIterator<lang::String, RenderObjectData> it(m_renderObjects);
      while (it.next()) {
        RenderObjectData& record = it.value();
        if (!isAwake(record)) continue;
        const b2Transform& transform = record.body->GetTransform();
        record.snapshots[m_snapshotIndex] = Pose{transform.p.x, transform.p.y, transform.q.GetAngle()};
        if (record.isBird && record.body->GetMass() != 0.f) record.body->SetBullet(true);
      }
    }
    if (m_contactError) {
      // A collision callback failed during the step; the world is whole again.
      std::exception_ptr error = m_contactError;
      m_contactError = nullptr;
      std::rethrow_exception(error);
    }
  }
  m_world->ClearForces();
}

void GameLua::interpolatePoses() {
  const float alpha = m_accumulator / STEP;
  lang::HashtableIterator<lang::String, RenderObjectData> it(m_renderObjects);
  while (it.next()) {
    RenderObjectData& record = it.value();
    if (!isAwake(record)) continue;
    const Pose& cur = record.snapshots[m_snapshotIndex];
    const Pose& prev = record.snapshots[m_snapshotIndex ^ 1];
    record.renderX = (1.f - alpha) * prev.x + alpha * cur.x;
    record.renderY = (1.f - alpha) * prev.y + alpha * cur.y;
    // Between two angles more than half a turn apart, the short way round.
    float prevAngle = prev.angle;
    if (std::fabs(cur.angle - prevAngle) >= lang::Math::PI) prevAngle += cur.angle > prevAngle ? TWO_PI : -TWO_PI;
    record.renderAngle = (1.f - alpha) * prevAngle + alpha * cur.angle;
  }
}

void GameLua::publishStates(float volumes[3]) {
  bool moving = false;
  bool awake = false;
  bool movingZeroTolerance = false;
  const float minX = float(m_levelMinX);
  const float maxX = float(m_levelMaxX);
  lang::HashtableIterator<lang::String, RenderObjectData> it(m_renderObjects);
  while (it.next()) {
    RenderObjectData& record = it.value();
    if (!isAwake(record)) continue;
    b2Body* body = record.body;
    record.table.setNumber("x", record.renderX);
    record.table.setNumber("y", record.renderY);
    const float mass = body->GetMass();
    if (mass > 0.f && (record.renderY > FLOOR_Y || record.renderX < minX || record.renderX > maxX)) {
      record.table.setBoolean("frozen", true);
    }
    const b2Vec2 velocity = body->GetLinearVelocity();
    const float angularVelocity = body->GetAngularVelocity();
    const float speed2 = velocity.LengthSquared();
    if (speed2 > 0.f && !record.isBird) movingZeroTolerance = true;
    // Signed: turning with a negative angular velocity alone does not count.
    if (speed2 > MOVING_SPEED2 || angularVelocity > MOVING_SPIN) moving = true;
    if (record.isBird) {
      record.table.setNumber("xVel", velocity.x);
      record.table.setNumber("yVel", velocity.y);
      record.table.setNumber("angle", record.renderAngle);
      record.table.setBoolean("sleeping", !isAwake(record));  // false: only awake objects come here
    } else if (record.rolls && record.rollMaterial >= 1 && record.rollMaterial <= 3) {
      const float volume = std::min(1.f, std::fabs(angularVelocity) * record.size / 400.f * mass);
      volumes[record.rollMaterial - 1] = std::max(volumes[record.rollMaterial - 1], volume);
    }
    if (record.hasPendingVelocity) {
      if (body->GetType() != b2_staticBody) {
        body->SetLinearVelocity(b2Vec2(record.pendingVelocityX, record.pendingVelocityY));
      }
      record.hasPendingVelocity = false;
    }
    awake = true;
  }
  setBoolean("hasMovingObjects", moving);
  setBoolean("hasAwakeObjects", awake);
  setBoolean("hasMovingObjectsZeroTolerance", movingZeroTolerance);

  if (m_joints.size() > 0) {
    lua::LuaTable joints = m_objectsTable.getTable("joints");
    for (int i = 0; i < m_joints.size(); ++i) {
      const jointData& joint = m_joints[i];
      if (!joint.joint) continue;
      lua::LuaTable table = joints.getTable(joint.name);
      const b2Vec2 anchorA = joint.joint->GetAnchorA();
      const b2Vec2 anchorB = joint.joint->GetAnchorB();
      table.setNumber("x1", anchorA.x);
      table.setNumber("y1", anchorA.y);
      table.setNumber("x2", anchorB.x);
      table.setNumber("y2", anchorB.y);
    }
  }
}

// ---- Static bodies' awake flags ------------------------------------------------------------
// A static body belongs to the pile of bodies that rest on it: it is awake while they
// are and falls asleep with them. Box2D leaves static bodies out of its islands and
// keeps no awake flag for them, so the flag is carried here: after a step, a static
// body with a touching contact (or a joint) to an awake body is awake; one whose only
// such neighbours fell asleep in this step is asleep; any other keeps its flag.

void GameLua::beforeStep() {
  for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
    if (BodyLink* link = reinterpret_cast<BodyLink*>(body->GetUserData().pointer)) link->awakeBeforeStep = body->IsAwake();
  }
}

void GameLua::afterStep() {
  for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
    if (body->GetType() != b2_staticBody) continue;
    BodyLink* link = reinterpret_cast<BodyLink*>(body->GetUserData().pointer);
    if (!link) continue;
    bool woken = false;
    bool slept = false;
    auto neighbour = [&](b2Body* other) {
      if (other->GetType() == b2_staticBody) return;
      if (other->IsAwake()) {
        woken = true;
      } else {
        const BodyLink* otherLink = reinterpret_cast<const BodyLink*>(other->GetUserData().pointer);
        if (otherLink && otherLink->awakeBeforeStep) slept = true;
      }
    };
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
      const b2Contact* contact = edge->contact;
      if (contact->IsTouching() && contact->IsEnabled() && !contact->GetFixtureA()->IsSensor() &&
          !contact->GetFixtureB()->IsSensor()) {
        neighbour(edge->other);
      }
    }
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) neighbour(edge->other);
    if (woken) {
      link->staticAwake = true;
    } else if (slept) {
      link->staticAwake = false;
    }
  }
}

// ---- Rolling sounds ------------------------------------------------------------------------

void GameLua::updateRollingSounds(const float volumes[3]) {
  // Without a sound output there is nothing to play or stop.
  audio::AudioOutput* output = m_resources->getAudioOutput();
  if (!output) return;
  static const char* const clips[3] = {"wood_rolling", "rock_rolling", "light_rolling"};
  int* const ids[3] = {&m_woodRollingClip, &m_rockRollingClip, &m_lightRollingClip};
  for (int i = 0; i < 3; ++i) {
    const lang::String clip(clips[i]);
    if (volumes[i] > 0.f) {
      if (m_resources->isAudioPlaying(clip)) {
        output->setClipVolume(*ids[i], volumes[i]);
      } else {
        *ids[i] = m_resources->playAudio(clip, volumes[i], true, 2);
      }
    } else {
      m_resources->stopAudio(clip);
    }
  }
}
