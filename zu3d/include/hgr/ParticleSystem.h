#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <hgr/Visual.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/Domain.h>
#include <math/float3.h>
#include <math/float3x3.h>

namespace gr {
class Context;
}
namespace io {
class InputStream;
class PropertyParser;
}  // namespace io

namespace hgr {

class Camera;
class ResourceManager;

/// A particle effect: a visual whose look is given by a description read from a
/// property set. A description allows up to a number of emissions, each of up to a
/// number of particles, and gives every random quantity as a math::Domain.
///
/// A system is created loaded and restarted, with no active emission. Copies share
/// the description (and through it the texture and shader). There is no step that
/// advances a system over time, so nothing starts an emission and render draws
/// nothing. Main thread only.
class ParticleSystem : public Visual {
 public:
  /// What happens when a limit of emissions or particles is reached.
  enum KillType {
    KILL_NONE = 0,      ///< "NONE"
    KILL_OLDEST = 1,    ///< "OLDEST"
    KILL_RANDOM = 2,    ///< "RANDOM"
    KILL_INVALID = 3
  };

  /// Which way is up on a particle's sprite.
  enum ViewType {
    VIEW_CAMERAUP = 0,  ///< "CAMERAUP": the camera's up axis
    VIEW_WORLDUP = 1,   ///< "WORLDUP": the world's up direction as the camera sees it
    VIEW_INVALID = 2
  };

  /// How a particle steps through the texture's frames.
  enum AnimationType {
    ANIMATION_LOOP = 0,    ///< "LOOP"
    ANIMATION_LIFE = 1,    ///< "LIFE"
    ANIMATION_RANDOM = 2,  ///< "RANDOM"
    ANIMATION_INVALID = 3
  };

  /// The most emissions of a system, and the most particles of an emission. A full
  /// system needs six vertices a particle, so their product is held to this as well:
  /// the largest system stays within 65535 vertices and its memory stays small.
  static const int MAX_PARTICLES = 10922;
  /// The most texture frames: a grid of 1024 x 1024 frames, each a texel of a 1024
  /// texture. Finer grids address nothing and would only grow the frame table.
  static const int MAX_TEXTURE_FRAMES = 1024 * 1024;

  /// The look of a particle system, as read from its description file. The fields
  /// carry the key (lower case) that fills them.
  class Description : public lang::Object {
   public:
    int m_systemMaxEmissions;                    // "systemmaxemissions"
    math::Domain m_systemRate;                   // "systemrate"
    math::Domain m_systemStopTime;               // "systemstoptime", seconds
    math::Domain m_systemLifeTime;               // "systemlifetime", seconds
    int m_emissionMaxParticles;                  // "emissionmaxparticles"
    math::Domain m_emissionRate;                 // "emissionrate"
    math::Domain m_emissionStopTime;             // "emissionstoptime", seconds
    math::Domain m_emissionLifeTime;             // "emissionlifetime", seconds
    math::Domain m_emissionPosition;             // "emissionposition"
    math::Domain m_particleLifeTime;             // "particlelifetime", seconds
    math::Domain m_particleStartVelocity;        // "particlestartvelocity"
    math::Domain m_particleStartPosition;        // "particlestartposition"
    math::Domain m_particleStartSize;            // "particlestartsize", world units
    math::Domain m_particleEndSize;              // "particleendsize"
    math::Domain m_particleStartAlpha;           // "particlestartalpha", 0 to 1
    math::Domain m_particleEndAlpha;             // "particleendalpha"
    math::Domain m_particleStartColor;           // "particlestartcolor", 0 to 1 a channel
    math::Domain m_particleEndColor;             // "particleendcolor"
    math::Domain m_particleSpriteElasticity;     // "particlespriteelasticity"
    math::Domain m_particleSpriteRotation;       // "particlespriterotation", radians
    math::Domain m_particleSpriteStartRotationSpeed;  // "particlespritestartrotationspeed"
    math::Domain m_particleSpriteEndRotationSpeed;    // "particlespriteendrotationspeed"
    float m_gravity;                             // "gravity"
    math::float3 m_wind;                         // "wind"
    float m_textureFrameRate;                    // "textureframerate", frames a second
    int m_textureFrames;                         // "textureframes", a square number
    lang::String m_textureName;                  // "texturename"
    lang::String m_shaderName;                   // "shadername"
    lang::Ptr<gr::Texture> m_texture;            // loaded by ParticleSystem::load
    lang::Ptr<gr::Shader> m_shader;              // loaded by ParticleSystem::load
    AnimationType m_textureAnimation;            // "textureanimation"
    ViewType m_textureView;                      // "textureview"
    KillType m_emissionLimitKill;                // "emissionlimitkill"
    KillType m_systemLimitKill;                  // "systemlimitkill"
    bool m_particleUpdateAlways;                 // "particleupdatealways"
    bool m_particleAlignedToUserNormal;          // "particlealignedtousernormal", false when absent
    math::float3 m_particleUserNormal;           // "particleusernormal", (0, 1, 0) when absent
    float m_frameSize;                           // side of one frame in texture coordinates
    lang::Array<float> m_frameTable;             // u, v of each frame's top-left corner

    /// Counts 0, empty domains, no names, no resources, invalid animation and view
    /// types, kill types NONE, user normal (0, 1, 0).
    Description();
    ~Description() override;

    /// Reads every key from the whole of in, a property set; in is not closed. Throws
    /// io::IOException at the first missing or malformed value; the fields read before
    /// it keep their new values.
    void read(io::InputStream* in);
    /// Throws io::IOException at the first value out of range or combination not
    /// allowed; fileName names the description in the message.
    void check(const lang::String& fileName) const;

   private:
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
  };

  /// One particle, as the renderers read it.
  class Particle {
   public:
    float m_angle;          // sprite rotation, radians
    float m_elasticity;     // stretch along the velocity; 0 for none
    float m_size;           // side of the sprite, world units
    float m_red;            // colour, 0 to 1 a channel
    float m_green;
    float m_blue;
    float m_alpha;          // 0 to 1
    int m_frame;            // index into the description's frame table
    math::float3 m_velocity;
    math::float3 m_position;  // world space

    /// Everything 0.
    Particle();
  };

  /// The particles of one emission.
  class Emission {
   public:
    lang::Array<Particle> m_particles;
  };

  /// Loads the description file fileName (see load). The system's count starts at 0.
  ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                 const lang::String& texturePath, const lang::String& shaderPath);
  /// A restarted copy that shares other's description; no render primitive of its own.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  /// A new system made by the copy constructor.
  Node* clone() const override;

  /// Reads and checks the description file fileName, then loads its texture and
  /// shader through manager (the installed manager when null; one is created over
  /// context when none is installed). The texture is looked up in texturePath joined
  /// with the description's texture name, the shader in shaderPath joined with its
  /// shader name; an empty path stands for the description file's folder. The shader
  /// receives the texture as "BASEMAP". The system takes the file name as its name
  /// and is restarted.
  ///
  /// Throws io::IOException for a file that cannot be opened or read and for a
  /// description with a missing, malformed or invalid value, and lets the manager's
  /// exceptions through. The system then keeps the description it had.
  void load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
            const lang::String& texturePath, const lang::String& shaderPath);

  /// Draws a new system stop time and life time from the description's domains,
  /// renews the user-normal basis and drops every emission.
  void restart();
  /// Makes room for the description's emissions and particles, with none active, and
  /// recomputes its frame size and frame table.
  void refreshCachedValues();

  /// Draws the active emissions when the description's shader has this priority.
  /// With no active emission (always, in this system) it does nothing.
  void render(gr::Context* context, Camera* camera, int priority) override;
  /// Appends the description's shader.
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  /// Nothing: the bounds keep covering everything.
  void computeBound() override;

  /// The description, shared with copies.
  Description* description() const { return m_description; }
  /// The active emissions.
  const lang::Array<Emission>& emissions() const { return m_emissions; }
  /// Seconds, drawn by restart from the description's domains.
  float systemStopTime() const { return m_systemStopTime; }
  float systemLifeTime() const { return m_systemLifeTime; }
  /// An orthonormal basis whose z axis is the description's particle user normal.
  const math::float3x3& userNormalBasis() const { return m_userNormalBasis; }
  /// The render primitive, made by a renderer on first use; null until then.
  gr::Primitive* renderPrimitive() const { return m_primitive; }

 private:
  lang::Ptr<Description> m_description;  // shared by copies
  lang::Array<Emission> m_emissions;     // the active emissions
  float m_renderMarker;                  // -MAX_VALUE after restart; 0 once render draws
  float m_systemStopTime;                // seconds
  float m_systemLifeTime;                // seconds
  math::float3x3 m_userNormalBasis;      // z: the description's particle user normal
  lang::Ptr<gr::Primitive> m_primitive;  // made by a renderer on first use

  ParticleSystem& operator=(const ParticleSystem&) = delete;
};

}  // namespace hgr

#endif
