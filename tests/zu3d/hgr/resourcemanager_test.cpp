// The scene graph's resource manager: texture caching and the base-name fallback, cube
// textures, shaders, cached particle systems, and the installed global manager.

#include "HgrTestSupport.h"

#include <support/Messages.h>
#include <support/TempFolder.h>

#include <gr/GraphicsException.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <hgr/ParticleSystem.h>
#include <io/IOException.h>
#include <lang/GlobalStorage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::DefaultResourceManager;
using lang::Ptr;
using zutest::text;
using zutest::TempFolder;
using zutest::writeFile;
using zutest::thrown;

namespace {

// Paths the context was asked for, in request order.
typedef std::vector<std::string> Names;

// Each test gets a fresh DefaultResourceManager bound to the test context. dropManager releases
// the fixture's reference early, so a test can watch what the manager's end releases.
class ResourceManagerTest : public hgrtest::SceneGraphTest {
 protected:
  void SetUp() override {
    SceneGraphTest::SetUp();
    m_manager = new DefaultResourceManager(&context());
  }
  void TearDown() override {
    m_manager = nullptr;
    SceneGraphTest::TearDown();
  }

  DefaultResourceManager& manager() { return *m_manager; }
  void dropManager() { m_manager = nullptr; }

 private:
  Ptr<DefaultResourceManager> m_manager;
};

TEST_F(ResourceManagerTest, TextureLoadsOnceAndIsServedFromTheCache) {
  context().m_loadable = {"images/ship.png"};
  // Only images/ship.png can be loaded, so a non-null result came from that one file.
  gr::Texture* first = manager().getTexture("images/ship.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager().getTexture("images/ship.png"), first);
  EXPECT_EQ(manager().getTexture("images/ship.png"), first);
  // Three requests, one load: later requests come from the cache.
  EXPECT_EQ(context().m_textureLoads, Names({"images/ship.png"}));
  EXPECT_NE(manager().getTexture("images/ship.png"), nullptr);

  // The manager's reference keeps the texture; the manager's end releases it.
  Ptr<gr::Texture> held(first);
  // Two references: the manager's cache entry and held.
  EXPECT_EQ(held->references(), 2);
  dropManager();
  // Dropping the manager released its cache reference, leaving only held.
  EXPECT_EQ(held->references(), 1);
}

TEST_F(ResourceManagerTest, FailedNameFallsBackToTheTextureOfItsBaseName) {
  context().m_loadable = {"ship"};
  // "ship" is loaded and cached under its own name, which is the base name of the requests below.
  gr::Texture* ship = manager().getTexture("ship");

  // Each request tries its own file first, and then takes what the base name holds.
  EXPECT_EQ(manager().getTexture("a/ship.png"), ship);
  // A fallback result is not stored under the full name: this repeated request tries a/ship.png
  // again, as the load list shows.
  EXPECT_EQ(manager().getTexture("a/ship.png"), ship);
  EXPECT_EQ(manager().getTexture("b/ship.tga"), ship);
  // One load for ship, then one failing load per full-name request.
  EXPECT_EQ(context().m_textureLoads, Names({"ship", "a/ship.png", "a/ship.png", "b/ship.tga"}));
}

TEST_F(ResourceManagerTest, FallbackWithoutBaseTextureTriesTheFileAgainAndThrowsTheSecondFailure) {
  // Nothing is loadable: a/ghost.png fails, its base name has no texture, so the file is tried a
  // second time and that failure is thrown.
  EXPECT_EQ(thrown<gr::GraphicsException>([&] { manager().getTexture("a/ghost.png"); }),
            "Cannot load texture a/ghost.png (attempt 2)");
  EXPECT_EQ(context().m_textureLoads, Names({"a/ghost.png", "a/ghost.png"}));

  // The base-name entry recorded a/ghost.png: a later fallback loads that name, not the
  // name of its own request, and the texture it gets serves later fallbacks too.
  context().m_loadable = {"a/ghost.png"};
  context().m_textureLoads.clear();
  // Traced: b/ghost.tga fails, the base-name entry holds the name a/ghost.png, which now loads.
  gr::Texture* ghost = manager().getTexture("b/ghost.tga");
  EXPECT_EQ(context().m_textureLoads, Names({"b/ghost.tga", "a/ghost.png"}));
  // A later fallback gets the texture the base-name entry now holds.
  EXPECT_EQ(manager().getTexture("c/ghost.bmp"), ghost);

  // The full name's own entry stayed empty: it loads under its own name now.
  context().m_textureLoads.clear();
  gr::Texture* own = manager().getTexture("a/ghost.png");
  // Same file, different object: the full name's entry and the base name's entry hold separate
  // textures.
  EXPECT_NE(own, ghost);
  EXPECT_EQ(manager().getTexture("a/ghost.png"), own);
  EXPECT_EQ(context().m_textureLoads, Names({"a/ghost.png"}));
}

TEST_F(ResourceManagerTest, TextureThatFailedLoadsOnceItBecomesAvailable) {
  // A failure is not remembered as one: once late.png is loadable, the next request loads it.
  EXPECT_EQ(thrown<gr::GraphicsException>([&] { manager().getTexture("late.png"); }),
            "Cannot load texture late.png (attempt 2)");
  context().m_loadable = {"late.png"};
  gr::Texture* late = manager().getTexture("late.png");
  EXPECT_NE(late, nullptr);
  EXPECT_EQ(manager().getTexture("late.png"), late);
  // Three requests reached the context: two failing attempts and the one that loaded; the cached
  // request added none.
  EXPECT_EQ(context().textureRequests("late.png"), 3);
}

TEST_F(ResourceManagerTest, TextureSuffixReplacesTheLastFourBytes) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"images/a.png", "images/a.pvr"},
      {"a.png", "a.pvr"},
      {"a.pn", "a.pn"},
      {"longname", "long.pvr"},
      {"", ""},
  };
  // Without a suffix every name passes unchanged.
  for (const auto& c : cases) EXPECT_EQ(text(manager().getTextureSystemFilename(c.name)), c.name) << c.name;

  manager().setTextureSuffix(".pvr");
  // With a suffix, names longer than four bytes lose their last four bytes to it, so "longname"
  // becomes "long.pvr" though it has no extension; "a.pn" and "" stay as they are.
  for (const auto& c : cases) EXPECT_EQ(text(manager().getTextureSystemFilename(c.name)), c.file) << c.name;

  // The cache is keyed by the name asked for; the context sees the file name.
  context().m_loadable = {"images/a.pvr"};
  // The cache key is the name asked for, while the context loads the suffixed file, only once.
  gr::Texture* a = manager().getTexture("images/a.png");
  EXPECT_EQ(manager().getTexture("images/a.png"), a);
  EXPECT_EQ(context().m_textureLoads, Names({"images/a.pvr"}));
}

TEST_F(ResourceManagerTest, ShadersComeNewFromTheContextEveryTime) {
  // Shaders are not cached: each request makes a new one through the context.
  Ptr<gr::Shader> a(manager().getShader("shaders/sprite", 0));
  Ptr<gr::Shader> b(manager().getShader("shaders/sprite", 0));
  EXPECT_NE(a.ptr(), b.ptr());
  // The shader is named by the last part of its path.
  EXPECT_EQ(text(a->name()), "sprite");
  EXPECT_EQ(context().m_shaderLoads, Names({"shaders/sprite", "shaders/sprite"}));
  EXPECT_EQ(thrown<gr::GraphicsException>([&] { manager().getShader("nosuchshader", 0); }),
            "Shader template nosuchshader not found");
}

TEST_F(ResourceManagerTest, CubeTexturesOfTheOpenGLESContextFailEveryTime) {
  // By default the test context refuses cube textures, and each request tries again.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(thrown<gr::GraphicsException>([&] { manager().getCubeTexture("sky"); }), "Cube textures not supported");
  EXPECT_EQ(context().m_cubeLoads, Names({"sky", "sky"}));

  // Once the context can make it, the entry fills and serves every later request.
  context().m_cubeTextures = true;
  gr::CubeTexture* sky = manager().getCubeTexture("sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(manager().getCubeTexture("sky"), sky);
  EXPECT_EQ(context().m_cubeLoads, Names({"sky", "sky", "sky"}));
}

// ---------------------------------------------------------------------------------
// Particle systems

class ParticleCacheTest : public ResourceManagerTest {
 protected:
  // A valid description whose texture and shader names are given.
  static std::string description(const std::string& texture) {
    // Every key a description needs, with values that pass check(): 2 × 10 particles, one texture
    // frame and elasticity CONSTANT 0. Only the texture name varies; the shader name is fixed.
    return "systemmaxemissions=2\nsystemrate=constant 1\nsystemstoptime=constant 5\nsystemlifetime=constant 6\n"
           "emissionmaxparticles=10\nemissionrate=constant 1\nemissionstoptime=constant 1\n"
           "emissionlifetime=constant 1\nemissionposition=point 0 0 0\nparticlelifetime=constant 1\n"
           "particlestartvelocity=point 0 1 0\nparticlestartposition=point 0 0 0\nparticlestartsize=constant 1\n"
           "particleendsize=constant 2\nparticlestartalpha=constant 1\nparticleendalpha=constant 0\n"
           "particlestartcolor=point 1 1 1\nparticleendcolor=point 1 0 0\nparticlespriteelasticity=constant 0\n"
           "particlespriterotation=constant 0\nparticlespritestartrotationspeed=constant 0\n"
           "particlespriteendrotationspeed=constant 0\ngravity=0\nwind=0 0 0\ntextureframerate=0\n"
           "textureframes=1\ntextureanimation=LOOP\ntextureview=CAMERAUP\nemissionlimitkill=NONE\n"
           "systemlimitkill=NONE\nparticleupdatealways=false\ntexturename=" +
           texture + "\nshadername=sprite-alpha\n";
  }
  // Absolute path in the folder, as the lang::String the manager's methods take.
  lang::String path(const std::string& name) { return (m_folder / name).c_str(); }

  // The folder lives here because the base fixture keeps its manager private.
  TempFolder m_folder;
};

TEST_F(ParticleCacheTest, FirstRequestGetsTheCachedSystemAndLaterOnesCopies) {
  mkdir(path("fx").c_str(), 0700);
  writeFile(m_folder / "fx/fire.prt", description("fire.png"));
  context().m_loadable = {text(path("fx/fire.png"))};

  // The first request loads the file and returns the cached system itself.
  Ptr<hgr::ParticleSystem> first(manager().getParticleSystem(path("fx/fire.prt"), "", ""));
  ASSERT_NE(first.ptr(), nullptr);
  // Two references: the cache's and the test's.
  EXPECT_EQ(first->references(), 2);  // the cache's and ours

  // The copy comes from the cached system: the file is not read again, and the paths
  // of the request are not looked at.
  std::remove((m_folder / "fx/fire.prt").c_str());
  // Copies come from the cached system: the removed file is not read, and the "elsewhere" paths
  // are not used for any lookup.
  Ptr<hgr::ParticleSystem> second(manager().getParticleSystem(path("fx/fire.prt"), "elsewhere", "elsewhere"));
  Ptr<hgr::ParticleSystem> third(manager().getParticleSystem(path("fx/fire.prt"), "", ""));
  EXPECT_NE(second.ptr(), first.ptr());
  EXPECT_NE(third.ptr(), second.ptr());
  // Only this test references the copy.
  EXPECT_EQ(second->references(), 1);  // copies are not cached
  EXPECT_EQ(second->description(), first->description());
  EXPECT_EQ(third->description(), first->description());
  // Three requests, one texture load.
  EXPECT_EQ(context().m_textureLoads.size(), 1u);
}

TEST_F(ParticleCacheTest, SameFileNameInAnotherFolderIsAnotherSystem) {
  mkdir(path("a").c_str(), 0700);
  mkdir(path("b").c_str(), 0700);
  writeFile(m_folder / "a/fire.prt", description("red.png"));
  writeFile(m_folder / "b/fire.prt", description("blue.png"));
  context().m_loadable = {text(path("a/red.png")), text(path("b/blue.png"))};

  // The cache key is the full path, so two files named fire.prt in different folders give two
  // systems.
  Ptr<hgr::ParticleSystem> a(manager().getParticleSystem(path("a/fire.prt"), "", ""));
  Ptr<hgr::ParticleSystem> b(manager().getParticleSystem(path("b/fire.prt"), "", ""));
  EXPECT_NE(a->description(), b->description());
  EXPECT_EQ(text(a->description()->m_textureName), "red.png");
  EXPECT_EQ(text(b->description()->m_textureName), "blue.png");
  // Each texture was loaded from the folder of its own description.
  EXPECT_EQ(context().m_textureLoads, Names({text(path("a/red.png")), text(path("b/blue.png"))}));
}

TEST_F(ParticleCacheTest, FailedLoadIsThrownAndTheNextRequestLoadsAgain) {
  // A failed load throws the reader's exception and leaves nothing in the cache.
  EXPECT_EQ(thrown<io::IOException>([&] { manager().getParticleSystem(path("smoke.prt"), "", ""); }),
            "Failed to open " + text(path("smoke.prt")));

  writeFile(m_folder / "smoke.prt", description("smoke.png"));
  context().m_loadable = {text(path("smoke.png"))};
  Ptr<hgr::ParticleSystem> smoke(manager().getParticleSystem(path("smoke.prt"), "", ""));
  // The file now exists, so this request loads and caches it: the cache's reference plus ours.
  EXPECT_EQ(smoke->references(), 2);
}

// ---------------------------------------------------------------------------------
// The installed manager

// A manager that says when it goes.
class WatchedManager : public DefaultResourceManager {
 public:
  // Reports its destruction through a flag the test owns.
  WatchedManager(gr::Context* context, bool* gone) : DefaultResourceManager(context), m_gone(gone) {}
  ~WatchedManager() override { *m_gone = true; }

 private:
  bool* m_gone;
};

TEST_F(ResourceManagerTest, GetInstallsOneManagerLazily) {
  // The globals are removed first, so get starts with nothing installed.
  hgr::Globals::cleanup();
  // get installs a new manager made for the given context.
  hgr::ResourceManager* installed = DefaultResourceManager::get(&context());
  ASSERT_NE(installed, nullptr);
  ASSERT_NE(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr->m_resourceManager.ptr(), installed);
  // Only the globals reference the new manager.
  EXPECT_EQ(installed->references(), 1);
  // Once a manager is installed, get returns it whatever context is passed, nullptr included.
  EXPECT_EQ(DefaultResourceManager::get(nullptr), installed);

  // After uninstalling, get makes a new one.
  DefaultResourceManager::set(nullptr);
  // set(nullptr) keeps the globals but empties their manager slot.
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr->m_resourceManager.ptr(), nullptr);
  // With the slot empty, get makes a new manager.
  EXPECT_NE(DefaultResourceManager::get(&context()), nullptr);
}

TEST_F(ResourceManagerTest, SetReplacesAndReleasesTheInstalledManager) {
  bool firstGone = false, secondGone = false;
  // The new manager's only reference is the globals' one.
  DefaultResourceManager::set(new WatchedManager(&context(), &firstGone));
  EXPECT_FALSE(firstGone);

  // Setting the manager already installed keeps it.
  DefaultResourceManager::set(DefaultResourceManager::get(nullptr));
  // Setting the same manager again does not release it.
  EXPECT_FALSE(firstGone);

  Ptr<hgr::ResourceManager> kept(new WatchedManager(&context(), &secondGone));
  // kept holds a reference of its own besides the globals'.
  DefaultResourceManager::set(kept);
  // Replacing the installed manager releases the previous one, whose only reference was the
  // globals'.
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(DefaultResourceManager::get(nullptr), kept.ptr());

  // Cleaning up drops the globals' reference only; ours keeps the manager.
  hgr::Globals::cleanup();
  // cleanup removes the globals object itself.
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  EXPECT_FALSE(secondGone);
  kept = nullptr;
  // Dropping the last reference ends the manager.
  EXPECT_TRUE(secondGone);
}

TEST_F(ResourceManagerTest, InitUninstallsAndCleanupIsHarmlessWhenRepeated) {
  bool gone = false;
  DefaultResourceManager::set(new WatchedManager(&context(), &gone));
  // init replaces the globals, which releases a manager set before it.
  hgr::Globals::init();
  EXPECT_TRUE(gone);
  ASSERT_NE(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  // After init the globals exist with an empty manager slot.
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr->m_resourceManager.ptr(), nullptr);

  hgr::Globals::cleanup();
  // A second cleanup with no globals installed does nothing.
  hgr::Globals::cleanup();
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
}

TEST_F(ResourceManagerTest, CleanupReleasesTheManagersTextures) {
  context().m_loadable = {"t.png"};
  DefaultResourceManager::set(new DefaultResourceManager(&context()));
  Ptr<gr::Texture> texture(DefaultResourceManager::get(nullptr)->getTexture("t.png"));
  // Two references: the installed manager's cache and ours.
  EXPECT_EQ(texture->references(), 2);
  hgr::Globals::cleanup();
  // cleanup releases the globals' manager, and with it the manager's texture reference.
  EXPECT_EQ(texture->references(), 1);
}

}  // namespace
