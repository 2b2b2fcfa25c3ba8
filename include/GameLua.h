// The game's script object: the table the game's scripts run in, the native functions
// it holds, and the game world it owns (physics, trails, themes, particles, masked
// images, the file keys).
#ifndef GAMELUA_H
#define GAMELUA_H

#include <box2d/box2d.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaMethod.h>
#include <lua/LuaObject.h>
#include <lua/LuaTable.h>
#include <math/float2.h>
#include <math/float3.h>

#include <exception>
#include <vector>

namespace framework {
class App;
}
namespace game {
class Resources;
}
namespace gr {
class Context;
}
class MaskedImage;
class Particles;

/// The game's native object for its Lua scripts.
///
/// Its table is the environment of the game's scripts: the main script's globals, the
/// callbacks the native side calls ("update", "gamePaused", "blockCollision", ...), the
/// values the native side publishes ("screenWidth", "keyPressed", "objects", ...) and
/// the registered native functions all live in it, beside "_G" (the interpreter's real
/// globals) and "this" (the table itself). Scripts call the functions without a self
/// argument; every argument is read strictly (a number, string or boolean parameter
/// accepts only that Lua type) and numbers are floats.
///
/// Every script callback is looked up raw in the table and called unprotected: a
/// missing callback or an error inside one reaches the native caller as
/// lua::LuaException (or as the native exception that ended it).
///
/// Units: world units of the physics world are 20 world pixels each; y points down.
///
/// Ownership: the application, the registry and the context are borrowed and outlive
/// the object; the interpreter must outlive it too (every table handle is given back in
/// the destructor). Main thread only.
class GameLua : public lua::LuaObject, public b2ContactListener, public b2ContactFilter {
 public:
  // ==== Physics (GameLuaPhysics.cpp, GameLuaStep.cpp) =================================
  // The records of the physics world: objects by name, joints in creation order and
  // collision-filter entries. Positions and sizes in world units (20 world pixels
  // each), y down, angles in radians.

  /// A pose of a body: position (world units) and angle (radians).
  struct Pose {
    float x;
    float y;
    float angle;
  };

  /// What a body's Box2D user data points at: the name of its object, so a contact
  /// finds the record without a search. Shared by the record (which keeps it alive)
  /// and the body; the body never outlives its record.
  struct BodyLink : public lang::Object {
    lang::String name;       // the object's name, the key of its record
    bool staticAwake;        // a static body's own awake flag (Box2D keeps none for them)
    bool awakeBeforeStep;    // the body's awake flag before the current world step
    BodyLink() : staticAwake(true), awakeBeforeStep(false) {}
  };

  /// One physics object, stored in m_renderObjects under its name.
  struct RenderObjectData {
    lang::String name;           // the object's name, equal to its key
    lua::LuaTable table;         // its description table, objects.world[name]
    b2Body* body;                // owned by the world; never null in a stored record
    lang::String spriteName;     // the sprite name given at creation; never changed
    lang::Ptr<game::Sprite> sprite;            // null for none; set with useSprite
    lang::Ptr<game::SpriteSheet> spriteSheet;  // the sheet sprite draws through, held with it
    lang::Ptr<gr::Image> mask;   // set by "setTexture", null for none
    Pose snapshots[2];           // the poses after the last two kept steps;
                                 // m_snapshotIndex names the newer
    float size;                  // a circle's radius; -1 for a box or a polygon
    float renderX;               // the interpolated pose that drawing and "getAngle" use
    float renderY;
    float renderAngle;
    bool isBird;                 // one of the player's projectiles
    bool rolls;                  // a circle: may make a rolling sound
    bool inFront;                // drawn in the front layer
    int rollMaterial;            // 0 none, 1 wood, 2 rock, 3 light
    bool hasPendingVelocity;     // a velocity the damage model left for a bird, given
    float pendingVelocityX;      // to its body by the next state publication
    float pendingVelocityY;
    lang::Ptr<BodyLink> link;    // what the body's user data points at

    RenderObjectData()
        : body(nullptr), snapshots(), size(-1.f), renderX(0.f), renderY(0.f),
          renderAngle(0.f), isBird(false), rolls(false), inFront(false), rollMaterial(0),
          hasPendingVelocity(false), pendingVelocityX(0.f), pendingVelocityY(0.f) {}

    /// The sprite drawn for the object, or none. The record holds the sprite and its
    /// sheet, so a sheet the scripts release or replace cannot leave it dangling.
    void useSprite(game::Sprite* s) {
      sprite = s;
      spriteSheet = s ? s->getSheet() : nullptr;
    }
  };

  /// One joint record. joint is owned by the world; null when the record has no
  /// physics joint (a type other than 1).
  struct jointData {
    lang::String name;
    lang::String end1;   // the names of the two objects it joins
    lang::String end2;
    b2Joint* joint;
    jointData() : joint(nullptr) {}
  };

  /// One collision-filter entry; a fixture's Box2D user data is null or points at
  /// one. Entry 0 is the only one, {empty name, false}.
  struct userData {
    lang::String name;
    bool collides;
    userData() : collides(false) {}
  };

  // ---- Life -----------------------------------------------------------------------

  /// Builds the object, the key tables, the file keys, the physics world, and reads
  /// the saved tables "highscores.lua" and "settings.lua" (as data: no script of the
  /// game runs here). app, resources and context are borrowed.
  GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state, gr::Context* context);
  /// Saves "settings.lua" (a failure is reported, never thrown), then frees the world
  /// and everything the object owns.
  ~GameLua() override;

  /// The native functions the constructor registers in the table, in the order scripts
  /// see them created (the table closes GameLua.cpp; each function lives in its area's
  /// source file).
  static const std::vector<lua::LuaMethod<GameLua>>& scriptFunctions();

  // ---- Box2D callbacks (called by the world while it steps: the world is locked) ----

  /// The damage model and the scripts' collision callbacks.
  void BeginContact(b2Contact* contact) override;
  /// Does nothing.
  void EndContact(b2Contact* contact) override;
  /// The contact filter of the object records.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  /// Returns false.
  virtual bool RayCollide(void* userData, b2Fixture* fixture);

  // ---- Called by the game application --------------------------------------------

  /// One frame: screen size, zoom, touches, the physics steps, the script's
  /// "update" (which draws), the particles. dt in seconds.
  void update(float dt);
  /// The application became active (the script's "gameResumed") or resigned
  /// ("gamePaused"); nothing before the main script has run.
  void activate(bool active);
  /// Calls the script's "createStartUpAssets", then limits the clips of sound tracks
  /// 1, 2 and 3 to 4, 6 and 3 when an audio output exists.
  void createAssets();
  /// The colour the frame is cleared to, 0xAARRGGBB.
  unsigned int getBGColor() const { return m_bgColor; }

  /// The parts of update, for a harness that times them (bench/): publication (screen,
  /// zoom, touches; after the steps the poses, states, joints and rolling sounds),
  /// physics (the world's steps; after the script the particles' motion), the script's
  /// "update", and the end of update.
  enum FramePhase { PHASE_PUBLICATION, PHASE_PHYSICS, PHASE_SCRIPT, PHASE_DONE };
  /// Told as each part of update begins.
  class FrameObserver {
   public:
    virtual ~FrameObserver() {}
    virtual void phaseBegins(FramePhase phase) = 0;
  };
  /// Borrowed; null (the start) for none.
  void setFrameObserver(FrameObserver* observer) { m_frameObserver = observer; }

  /// The script tables of the keys pressed, released and held since the last frame,
  /// by key name, and of the cursor ("x", "y", "wheel").
  lua::LuaTable& keyPressedTable() { return m_keyPressed; }
  lua::LuaTable& keyReleasedTable() { return m_keyReleased; }
  lua::LuaTable& keyHoldTable() { return m_keyHold; }
  lua::LuaTable& cursorTable() { return m_cursor; }

  // ---- Encrypted data files, levels and saved tables --------------------------------
  // Names from scripts are confined: no absolute path, no ".." component, no backslash,
  // no zero byte; a refused name is a Lua error that names it.

  /// Reads the encrypted data file (relative to the data directory) into a new table
  /// stored under name in this table, or, for an empty name, into this table itself. A
  /// failure is fatal: "ERROR: <message>" and the process ends.
  void loadLuaFile(const lang::String& file, const lang::String& name);
  /// Compiles and runs the encrypted main script at path (a full path) in this table,
  /// calls its "updateValues" and marks the script as compiled. A failure is fatal.
  void compile(const lang::String& path);
  /// Reloads "blocks.lua" and "particles.lua", empties the world and reads the level
  /// (data directory, without ".lua") into "loadedObjects". A bad level leaves an empty
  /// world and "loadedObjects" nil.
  void loadLevel(const lang::String& name);
  /// Writes the level of the table "objects" as plain saved-table text to the level
  /// (data directory, without ".lua").
  void saveLevel(const lang::String& name);
  /// Saves the global table of this name: persistent, encrypted with the save key into
  /// the documents folder; else plain into the data directory. Nothing is written
  /// when the global is not a table; the old file stays whole until the new one is.
  void saveLuaFile(const lang::String& file, const lang::String& table, bool persistent);
  /// Reads a saved table of the documents folder: as ciphertext under the save key,
  /// then under the device-bound key, then as plain text. Never fails: a missing or
  /// unreadable file gives an empty table. A file that exists but gives no table is
  /// never written over: it is renamed to "<file>.unreadable" (replacing an older one)
  /// at once, and a line on the standard error says so.
  lua::LuaTable loadPersistentFile(const lang::String& file);
  /// Whether the data file (data directory, with its extension) can be opened.
  bool checkForLuaFile(const lang::String& file);
  /// Does nothing.
  void createDirectory(const lang::String& path);
  /// Always false.
  bool checkDirectory(const lang::String& path);

  // ==== Physics: the script functions (GameLuaPhysics.cpp) ==============================
  // Objects are addressed by name. A name with no record makes the functions that
  // change an object do nothing. Every number that reaches the world must be finite;
  // creating, removing, moving or retyping while the world steps (from a collision
  // callback) is refused with the Lua error "world is locked".

  /// Creates an object: static when density is exactly 0, else dynamic. A box whose
  /// collides is false collides with nothing. A name in use is taken over: the old
  /// body and the joints that name it go first. The description table is stored as
  /// objects.world[name]; "world" must be a table in "objects".
  void createBox(const lang::String& name, const lang::String& sprite, float x, float y, float width, float height,
                 float density, float friction, float restitution, bool collides, bool isBird);
  void createCircle(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
                    float density, float friction, float restitution, bool isBird);
  /// The shape is the vertex list (3 to 8 points in the body's frame, spanning an area);
  /// width and height only go into the description table.
  void createPolygon(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                     float height, float density, float friction, float restitution, bool ignored, bool isBird);
  void clearVertices();
  void addVertex(float x, float y);
  /// Script arguments: name, end1, end2, type, optional coordType, optional x1, y1, x2, y2.
  /// Type 1 makes a distance joint (a spring of 4 Hz, damping ratio 0.5) between two
  /// different objects that exist; other types make a record only.
  int createJoint(lua::LuaState* state);
  /// Removes the first joint record of that name, its table and its physics joint.
  void destroyJoint(const lang::String& name);
  /// Destroys the object's body and removes its record, then removes every joint
  /// record that names it. objects.world[name] stays.
  void removeObject(const lang::String& name);
  /// Dynamic bodies only; wake the body. Impulse in N·s, force in N, at a world point.
  void applyImpulse(const lang::String& name, float impulseX, float impulseY, float pointX, float pointY);
  void applyForce(const lang::String& name, float forceX, float forceY, float pointX, float pointY);
  /// Moves the body, its description table and its render pose (no interpolation from
  /// the old place).
  void setPosition(const lang::String& name, float x, float y);
  /// Turns the body to the angle normalised into [0, 2π).
  void setRotation(const lang::String& name, float angle);
  /// Not for static bodies; a non-zero velocity wakes the body.
  void setVelocity(const lang::String& name, float vx, float vy);
  void setAngularVelocity(const lang::String& name, float w);
  void setSleeping(const lang::String& name, bool sleeping);
  void setSprite(const lang::String& name, const lang::String& sprite);
  /// The mask becomes the image of the sheet registered under that name, or none.
  void setTexture(const lang::String& name, const lang::String& sheet);
  /// "wood", "rock" or "light"; any other text changes nothing.
  void setMaterial(const lang::String& name, const lang::String& material);
  /// Parameter 1: in front when value is 1. Parameter 2: dynamic when value is not 0,
  /// else static.
  void setObjectParameter(const lang::String& name, float parameter, float value);
  /// The interpolated drawing angle; 0 for a name with no record.
  float getAngle(const lang::String& name);
  /// Script arguments: name, local x, local y; pushes the world point's x and y. A name
  /// with no record is a Lua error.
  int getWorldPoint(lua::LuaState* state);
  void setPhysicsEnabled(bool enabled);
  void setPhysicsSimulationScale(float scale);
  void setEditing(bool editing);
  void setTopLeft(float x, float y);
  /// Sets the drawing scale and both zooms of the game application to it.
  void setWorldScale(float scale);
  /// The horizontal level limits (world units) from a and c, truncated; b and d unused.
  void setLevelLimits(float a, float b, float c, float d);

  /// The record of that name, or null. The pointer is valid until a record is added
  /// or removed.
  RenderObjectData* findObject(const lang::String& name);
  /// The physics world; owned by the object.
  b2World* getWorld() const { return m_world; }

  // ---- Script functions of the object itself ----------------------------------------

  void requestExit();
  /// Writes the text to the debug output, never as a format.
  void print(const lang::String& text);
  void goToTaskSwitcherLua();
  void setGameOn(bool on);
  /// Lists the names of the table's non-function entries on the debug output.
  void printGlobals();

  // ---- Drawing: the world, trails, the background colour, 2D primitives ----------------
  // (GameLuaDraw.cpp) The scripts draw from their "update". Positions are screen pixels
  // unless said otherwise; they become integers truncated toward zero (saturating, NaN
  // gives 0). Colour components from scripts are clamped to their range.

  /// "setBGColor": red, green, blue 0 to 255; the clear colour becomes 0x00RRGGBB.
  void setBGColor(float red, float green, float blue);
  /// "drawGameNative": static objects, masked static objects, moving objects, trails,
  /// the front layer (birds and objects marked in front), particles, in this order,
  /// through the camera. Leaves the render state as its last drawing set it.
  void drawGame();
  /// "drawParticlesNative": the particles alone.
  void drawParticles();
  /// "drawRect": fills (x1, y1)-(x2, y2) with red, green, blue, alpha 0 to 1; without
  /// keepState the render state is first reset (screen pixels).
  void drawRect(float red, float green, float blue, float alpha, float x1, float y1, float x2, float y2,
                bool keepState);
  /// "drawTexturedRect": resets the render state and fills the rectangle with the
  /// sheet image of the sprite of that name (any loaded sheet), repeated and scrolled
  /// with the camera; nothing when no sheet holds the sprite. flag is not read.
  void drawTexturedRect(const lang::String& sprite, float x1, float y1, float x2, float y2, bool flag);
  /// "drawLine2D": red, green, blue, alpha 0 to 255; through the current render state.
  void drawLine2D(float x1, float y1, float x2, float y2, float width, float red, float green, float blue,
                  float alpha);
  /// "setRenderState": up to seven numbers: translation x, y; scale x, y; rotation
  /// (radians); pivot x, y. A trailing number that does not complete its group is
  /// ignored; what is not given stays.
  int setRenderState(lua::LuaState* state);
  /// "startNewTrajectory": the other trail becomes current and is emptied.
  void startNewTrajectory();
  /// "addToTrajectory" and "addPuffToTrajectory": a point or a puff, world pixels, for
  /// sub-trail 1, 2 or 3 of the current trail; other sub-trail numbers are ignored.
  void addToTrajectory(float subTrail, float x, float y);
  void addPuffToTrajectory(float subTrail, float x, float y);

  /// The camera: the world pixel at the screen's top-left corner, and screen pixels
  /// per world pixel.
  float getTopLeftX() const { return m_topLeftX; }
  float getTopLeftY() const { return m_topLeftY; }
  float getWorldScale() const { return m_worldScale; }
  /// The particle object (owned by this object).
  Particles* getParticles() const { return m_particles; }

  // ---- Themes (GameLuaThemes.cpp) -------------------------------------------------------

  /// "setTheme": reads blockTable.themes[name] strictly; a theme is applied only when
  /// all of it reads, else the old one stays and the error reaches the script.
  void setTheme(const lang::String& name);
  /// "drawBackgroundNative": the theme's colour becomes the clear colour; the
  /// background layers are drawn across the screen, each scrolled by its factor.
  void drawBackground();
  /// "drawForegroundNative": the ground rectangle, then the foreground layers.
  void drawForegroundNative();

  // ---- The social client (GameLuaSocial.cpp) -----------------------------------------------
  // The scripts' side of the bridge GameVeltra, for the GameApp that owns this object.

  /// "activateVeltraUI": opens the client's interface over the paused game: no frame
  /// runs and the sound is off until it closes and "veltraUiDeactivated" has been
  /// called. When it cannot open, the game goes on as before.
  void activateVeltraUI();
  /// "activateVeltraUIAtProfile": the same.
  void activateVeltraUIAtProfile();
  /// "deactivateVeltraUI": closes the interface; "veltraUiDeactivated" is called, and the
  /// frames and sound run, also when none was open.
  void deactivateVeltraUI();
  /// "showVeltraSplash": the client's splash over the running game.
  void showVeltraSplash();
  bool isVeltraSplashShowing();
  bool isVeltraUIShowing();
  /// "userEnabledVeltra": the player confirmed the splash in this run.
  bool userEnabledVeltra();
  /// "avoidVeltraBackgroundActivity": the client's clock and posts pause (true) or go on.
  void avoidVeltraBackgroundActivity(bool avoid);
  /// "postHighscore": the value on the board (higher is better), when it beats the best
  /// posted.
  void postHighscore(const lang::String& board, float value);
  /// "unlockAchievement": posts the achievement as obtained; its popup shows the
  /// description the first time.
  void unlockAchievement(const lang::String& id, const lang::String& description);

  // ---- Text clipping (GameLuaText.cpp) --------------------------------------------------

  /// "clipText": word-wraps the localised text (set key, id) to lines narrower than
  /// maxWidth pixels with the current font; the lines and the widest line's width go
  /// to the table "clippedText" ("lines", "widestLine"). Every line takes at least one
  /// character, and no line ends inside a surrogate pair.
  void clipText(const lang::String& setKey, const lang::String& id, float maxWidth);

 private:
  // ---- Files (GameLuaFiles.cpp) -------------------------------------------------------

  /// Builds the content, device-bound and save keys.
  void buildKeys();
  /// Reads the whole data file at a full path and decrypts it with the content key.
  void readDataFile(const lang::String& path, lang::Array<unsigned char>& plain) const;
  /// The script's string argument at index, refused with lua::LuaException unless it
  /// is a confined relative path (a plain file name when plainName is set).
  lang::String pathArgument(lua::LuaState* state, int index, bool plainName);
  // The script functions that take a path.
  int scriptLoadLevel(lua::LuaState* state);
  int scriptSaveLevel(lua::LuaState* state);
  int scriptSaveLuaFile(lua::LuaState* state);
  int scriptCheckForLuaFile(lua::LuaState* state);
  int scriptCreateDirectory(lua::LuaState* state);

  // ---- Drawing helpers (GameLuaDraw.cpp, GameLuaThemes.cpp) -----------------------------

  /// Sets the render state's rotation and pivot for the record's sprite.
  void placeObject(const RenderObjectData& record);
  /// Draws the record's sprite at its interpolated pose (the record has a sprite).
  void drawObject(const RenderObjectData& record);
  /// The sub-trail of the current trail that a script's number 1 to 3 names, or -1.
  int subTrailIndex(float subTrail) const;
  /// Draws one layer sprite across the screen (see GameLuaThemes.cpp): scale is the
  /// layer's own scale, parallax its scroll factor.
  void drawLayer(const lang::String& sheet, const lang::String& sprite, float scale, float parallax);

  // ---- Physics (GameLuaPhysics.cpp, GameLuaStep.cpp) -----------------------------------

  /// Destroys every object's body (and with it the joints on it), and empties the
  /// joint and object records. Refused while the world steps.
  void removePhysicsObjects();
  /// Throws the Lua error "world is locked" while the world steps.
  void checkUnlocked() const;
  /// Builds the body, fixture, description table and record of a new object.
  void createObject(const char* function, const char* type, const lang::String& name, const lang::String& sprite,
                    float x, float y, const b2Shape& shape, float density, float friction, float restitution,
                    bool collides, bool isBird, float width, float height, float radius);
  /// Destroys the body of a record (its joints go with it) and wakes the static
  /// bodies it touched.
  void destroyBody(b2Body* body);
  /// Whether a joint record names the object as an end.
  bool hasJointsOf(const lang::String& name) const;
  /// Removes the joint records that name the object as an end, their tables in joints
  /// (objects.joints, read when hasJointsOf) and their physics joints.
  void removeJointsOf(const lang::String& name, lua::LuaTable& joints);
  /// Whether the record's body counts as awake; a static body has its own flag.
  static bool isAwake(const RenderObjectData& record);
  /// The damage model of one new contact (BeginContact without its guard).
  void contactDamage(b2Contact* contact);
  // One frame of physics, in this order (GameLuaStep.cpp):
  /// The fixed steps that dt adds up to, keeping the snapshots of the last two; a
  /// collision callback's exception is thrown once its step has finished.
  void advanceWorld(float dt);
  /// The render poses of the awake objects between their two snapshots.
  void interpolatePoses();
  /// Writes the awake objects' states into their tables, the summary flags and the
  /// joints' anchors; raises the rolling volumes of wood, rock and light.
  void publishStates(float volumes[3]);
  /// Carry the awake flags of static bodies through a world step (GameLuaStep.cpp).
  void beforeStep();
  void afterStep();
  /// Starts, adjusts or stops the three rolling sounds.
  void updateRollingSounds(const float volumes[3]);

  friend class GameLuaProbe;  // the benchmarks time the phases of a frame one by one

  void phaseBegins(FramePhase phase) {
    if (m_frameObserver) m_frameObserver->phaseBegins(phase);
  }
  FrameObserver* m_frameObserver = nullptr;  // borrowed: told of update's parts

  std::exception_ptr m_contactError;  // what a collision callback threw during the current
                                      // step; rethrown once the step has finished

  // ---- Members, in the order the object holds them -------------------------------------

  lua::LuaState* m_luaState;        // borrowed: the interpreter the table lives in
  gr::Context* m_renderContext;     // borrowed: drawing, screen size
  framework::App* m_application;    // borrowed: the game application (GameApp)
  game::Resources* m_resources;     // borrowed: the resource registry
  Particles* m_particles;           // owned: the particle object, the global "particles"
  lua::LuaTable m_keyPressed;       // "keyPressed": key name to pressed since the last frame
  lua::LuaTable m_keyReleased;      // "keyReleased"
  lua::LuaTable m_keyHold;          // "keyHold": key name to held now
  lua::LuaTable m_cursor;           // "cursor": "x", "y", "wheel"
  unsigned int m_bgColor;           // the frame's clear colour, 0xAARRGGBB
  int m_snapshotIndex;              // which of a record's two snapshots is the newer (0 or 1)

  // Theme
  math::float3 m_themeColor;                      // background colour, r, g, b in 0..255
  math::float3 m_groundColor;                     // ground colour, r, g, b in 0..255
  lang::Array<lang::String> m_bgLayerSheets;      // per background layer, back to front
  lang::Array<lang::String> m_bgLayerSprites;
  lang::Array<float> m_bgLayerParallax;           // scroll factor
  lang::Array<float> m_bgLayerScales;
  lang::Array<lang::String> m_fgLayerSheets;      // per foreground layer, back to front
  lang::Array<lang::String> m_fgLayerSprites;

  lang::Array<math::float2> m_vertices;  // the polygon vertex list, in the body's frame

  // Rolling sounds: instance ids of the playing clips, -1 for none
  int m_woodRollingClip;
  int m_rockRollingClip;
  int m_lightRollingClip;

  b2World* m_world;                                            // owned: the physics world
  lang::Hashtable<lang::String, RenderObjectData> m_renderObjects;  // one record per object name
  lang::Array<jointData> m_joints;                             // joint records, in creation order
  lang::Array<userData> m_userData;                            // collision-filter entries; never grows
                                                               // past its first, so pointers stay valid
  lua::LuaTable m_objectsTable;      // "objects": the scripts put "world" and "joints" in it
  lua::LuaTable m_clippedTextTable;  // "clippedText"
  float m_simulationScale;           // stored by setPhysicsSimulationScale; nothing reads it
  bool m_physicsEnabled;             // whether the world steps
  bool m_loading;                    // set while a level loads: contacts are ignored
  bool m_editing;                    // level editing: contacts are ignored
  bool m_compiled;                   // the main script has run; gates activate
  float m_topLeftX;                  // camera: the world pixel at the screen's top-left corner
  float m_topLeftY;
  float m_accumulator;               // time not yet simulated, seconds
  float m_worldScale;                // camera: screen pixels per world pixel

  // Trails: two trails of three sub-trails each, points in world pixels
  lang::Array<math::float2> m_trailPoints[6];
  lang::Array<math::float2> m_trailPuffs[6];
  int m_trailGroup;  // the first sub-trail of the current trail: 0 or 3

  lang::Ptr<MaskedImage> m_maskedImage;  // the batch of sprites drawn through a mask
  int m_levelMinX;                       // horizontal level limits, world units
  int m_levelMaxX;

  // The file keys, 32 bytes each (see GameLuaFiles.cpp); never logged or shown
  lang::Array<unsigned char> m_deviceKey;   // derived from the content key and the device
  lang::Array<unsigned char> m_saveKey;     // the saved tables
  lang::Array<unsigned char> m_contentKey;  // every file of the data directory

  GameLua(const GameLua&) = delete;
  GameLua& operator=(const GameLua&) = delete;
};

#endif
