#include <hgr/DefaultResourceManager.h>

#include <hgr/Globals.h>
#include <io/PathName.h>
#include <lang/Exception.h>
#include <lang/GlobalStorage.h>

#include <cassert>

namespace hgr {

// Values of the caches are never held by reference across a call that may insert into
// the same table: an insertion can grow the table and move every pair. Each result is
// therefore stored through a fresh lookup.

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context) {
  assert(context && "a resource manager needs a rendering context");
}

DefaultResourceManager::~DefaultResourceManager() {
  // Textures go before the particle systems and their descriptions, which hold
  // textures of their own; the members then go in reverse order of declaration.
  m_textures.clear();
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags) {
  return m_context->createShader(name, flags);
}

lang::String DefaultResourceManager::getTextureSystemFilename(const lang::String& name) const {
  const int length = name.length();
  if (m_textureSuffix.hasData() && length > 4) return name.substring(0, length - 4) + m_textureSuffix;
  return name;
}

void DefaultResourceManager::setTextureSuffix(const lang::String& suffix) { m_textureSuffix = suffix; }

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name) {
  if (gr::Texture* cached = m_textures[name].texture) return cached;

  try {
    gr::Texture* texture = m_context->createTexture(getTextureSystemFilename(name));
    m_textures[name].texture = texture;
    return texture;
  } catch (const lang::Exception&) {
    // Dropped: the texture may be known under its base name.
  }

  const io::PathName path(name);
  const lang::String base(path.m_basename);
  TextureResource& entry = m_textures[base];
  if (entry.texture) return entry.texture;
  if (!entry.fileName.hasData()) entry.fileName = name;
  const lang::String file = getTextureSystemFilename(entry.fileName);

  gr::Texture* texture = m_context->createTexture(file);
  m_textures[base].texture = texture;
  return texture;
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name) {
  if (gr::CubeTexture* cached = m_cubeTextures[name]) return cached;
  gr::CubeTexture* texture = m_context->createCubeTexture(name);
  m_cubeTextures[name] = texture;
  return texture;
}

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                                          const lang::String& shaderPath) {
  // Keyed by the whole name: two effects of the same file name in different folders
  // are different effects.
  if (ParticleSystem* cached = m_particleSystems[name]) return new ParticleSystem(*cached);

  // Held while the entry is filled, so that a throw on the way cannot leak it.
  lang::Ptr<ParticleSystem> system(new ParticleSystem(m_context, name, this, texturePath, shaderPath));
  m_particleSystems[name] = system;
  return system;
}

ResourceManager* DefaultResourceManager::get(gr::Context* context) {
  if (!lang::GlobalStorage::sm_instance.m_hgr) Globals::init();
  Globals* globals = lang::GlobalStorage::sm_instance.m_hgr;
  if (!globals->m_resourceManager) globals->m_resourceManager = new DefaultResourceManager(context);
  return globals->m_resourceManager;
}

void DefaultResourceManager::set(ResourceManager* manager) {
  if (!lang::GlobalStorage::sm_instance.m_hgr) Globals::init();
  lang::GlobalStorage::sm_instance.m_hgr->m_resourceManager = manager;
}

}  // namespace hgr
