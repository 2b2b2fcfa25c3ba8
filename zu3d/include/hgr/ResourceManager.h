#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include <lang/Object.h>
#include <lang/String.h>

namespace gr {
class CubeTexture;
class Shader;
class Texture;
}  // namespace gr

namespace hgr {

class ParticleSystem;

/// Where the scene graph gets its shaders, textures, cube textures and particle
/// systems by name.
///
/// Every result is a plain pointer to a reference-counted object: a caller that keeps
/// it takes its own counted reference (lang::Ptr). Failures throw the engine's
/// exceptions. Main thread only.
class ResourceManager : public lang::Object {
 public:
  /// A shader for the name; flags are handed to the rendering context.
  virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;
  /// The texture of an image file name.
  virtual gr::Texture* getTexture(const lang::String& name) = 0;
  /// The cube texture of a name.
  virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
  /// A particle system of the description file name; textures and shaders named by the
  /// description are looked up in texturePath and shaderPath (when empty, next to the
  /// description file).
  virtual ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                            const lang::String& shaderPath) = 0;
};

}  // namespace hgr

#endif
