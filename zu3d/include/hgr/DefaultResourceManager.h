#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include <gr/Context.h>
#include <gr/CubeTexture.h>
#include <gr/Texture.h>
#include <hgr/ParticleSystem.h>
#include <hgr/ResourceManager.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace hgr {

/// The resource manager over one rendering context, with a cache of textures, one of
/// cube textures and one of particle systems.
///
/// The caches only grow: whatever is loaded stays referenced until the manager is
/// destroyed. Every name ever requested leaves an entry, which stays empty when its
/// load failed, so the next request for it loads again. Shaders are not cached.
///
/// The manager holds a counted reference to its context. Its cached resources hold GL
/// objects: destroy the manager while the GL context is still current. Main thread
/// only.
class DefaultResourceManager : public ResourceManager {
 public:
  /// A texture cache entry.
  class TextureResource {
   public:
    lang::Ptr<gr::Texture> texture;  // null until a load under this entry's key succeeded
    lang::String fileName;           // under a base-name key: the name its loads use, set
                                     // by the first fallback to the key and kept
  };

  /// A manager over context (not null), with empty caches and no texture suffix. Its
  /// count starts at 0: whoever installs or keeps it takes the first reference.
  explicit DefaultResourceManager(gr::Context* context);
  /// Releases every cached resource (textures first), then the context.
  ~DefaultResourceManager() override;

  /// A new shader from the context's createShader, every call.
  gr::Shader* getShader(const lang::String& name, int flags) override;

  /// The texture of name, loaded through the context's createTexture on first use
  /// (of getTextureSystemFilename of the name) and then served from the cache.
  ///
  /// When the name cannot be loaded, the first failure is dropped and the texture of
  /// the name's base name (no drive, directory or suffix) is used instead: whatever
  /// the cache holds under the base name, else a load of the name that the base-name
  /// entry recorded (the name of the first request that fell back to it). A failure
  /// of that second load is thrown. A name that failed stays uncached: each request
  /// for it tries its own file again before falling back.
  gr::Texture* getTexture(const lang::String& name) override;

  /// The cube texture of name from the context's createCubeTexture, cached by name. A
  /// failure is thrown and the next request tries again.
  gr::CubeTexture* getCubeTexture(const lang::String& name) override;

  /// A particle system loaded from the description file name, cached by that name as
  /// given. The first request for a name receives the cached system itself; later
  /// requests receive a new copy of it (restarted, sharing its description), and the
  /// paths are then not looked at. A failed load is thrown and the next request
  /// loads again.
  ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                    const lang::String& shaderPath) override;

  /// The file loaded for a texture name: with a texture suffix set and a name longer
  /// than 4 bytes, the name without its last 4 bytes followed by the suffix (no dot is
  /// looked for); otherwise the name itself.
  lang::String getTextureSystemFilename(const lang::String& name) const;
  /// Replaces the last 4 bytes of texture names from now on (".pvr" loads images/a.png
  /// as images/a.pvr); empty, as at construction, loads names unchanged. Textures
  /// already cached stay as they are.
  void setTextureSuffix(const lang::String& suffix);

  /// The installed manager. When none is installed, a new manager over context (not
  /// null then) is created and installed first; context is not used otherwise.
  static ResourceManager* get(gr::Context* context);

  /// Installs manager (null uninstalls) in the scene graph's globals, creating them
  /// when needed. The globals take a counted reference; the manager installed before
  /// loses theirs, and is destroyed when that was its last.
  static void set(ResourceManager* manager);

 private:
  lang::String m_textureSuffix;      // replaces the last 4 bytes of names; empty: names load unchanged
  lang::Ptr<gr::Context> m_context;  // creates every resource
  lang::Hashtable<lang::String, TextureResource> m_textures;                   // by name as requested, or base name
  lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture> > m_cubeTextures;    // by name as requested
  lang::Hashtable<lang::String, lang::Ptr<ParticleSystem> > m_particleSystems;  // by description file name

  DefaultResourceManager(const DefaultResourceManager&) = delete;
  DefaultResourceManager& operator=(const DefaultResourceManager&) = delete;
};

}  // namespace hgr

#endif
