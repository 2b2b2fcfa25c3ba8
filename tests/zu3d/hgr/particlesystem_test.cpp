// Particle systems: reading descriptions from property files with their messages for
// each bad value, the checks, loading the texture and shader, copies and restarts,
// and render, which has nothing to draw.

#include "HgrTestSupport.h"

#include <support/Messages.h>
#include <support/TempFolder.h>

#include <gr/GraphicsException.h>
#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <hgr/ParticleSystem.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/GlobalStorage.h>

#include <gtest/gtest.h>

#include <platform/gl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using hgr::ParticleSystem;
using lang::Ptr;
using math::Domain;
using zutest::text;
using zutest::TempFolder;
using zutest::writeFile;
using zutest::thrown;
typedef ParticleSystem::Description Description;

namespace {

// Every key of a description, with valid values; the tests change one or two.
const std::vector<std::pair<std::string, std::string>> VALID = {
    {"systemmaxemissions", "4"},
    {"systemrate", "range 2 5"},
    {"systemstoptime", "constant 3"},
    {"systemlifetime", "range 1 2"},
    {"emissionmaxparticles", "100"},
    {"emissionrate", "constant 10"},
    {"emissionstoptime", "constant 1"},
    {"emissionlifetime", "constant 2"},
    {"emissionposition", "sphere 0 0 0 1 2"},
    {"particlelifetime", "range 0.5 1.5"},
    {"particlestartvelocity", "line 0 1 0 0 2 0"},
    {"particlestartposition", "box -1 -1 -1 1 1 1"},
    {"particlestartsize", "constant 0.25"},
    {"particleendsize", "constant 1"},
    {"particlestartalpha", "constant 1"},
    {"particleendalpha", "constant 0"},
    {"particlestartcolor", "point 1 0.5 0"},
    {"particleendcolor", "point 0.5 0 0"},
    {"particlespriteelasticity", "constant 0"},
    {"particlespriterotation", "range 0 6.28"},
    {"particlespritestartrotationspeed", "constant 1"},
    {"particlespriteendrotationspeed", "constant 0"},
    {"gravity", "-9.5"},
    {"wind", "1 0 -2"},
    {"textureframerate", "12"},
    {"textureframes", "16"},
    {"textureanimation", "LIFE"},
    {"textureview", "WORLDUP"},
    {"emissionlimitkill", "OLDEST"},
    {"systemlimitkill", "RANDOM"},
    {"particleupdatealways", "yes"},
    {"texturename", "spark.png"},
    {"shadername", "sprite-alpha"},
};

// A change of one key: a new value, or nullptr to leave the key out.
typedef std::pair<std::string, const char*> Change;

// Builds a property file text from VALID with the changes applied in order. A change to a key
// already present replaces its value in place, so key order stays that of VALID. A nullptr change
// marks the key for removal. A change to a key VALID lacks is appended at the end, after every
// VALID key. The result always starts with the same "--" line, followed by one "key=value" line
// per surviving key.
std::string descriptionText(const std::vector<Change>& changes) {
  std::vector<std::pair<std::string, std::string>> keys = VALID;
  std::string text = "-- a spark effect\n";
  for (const Change& c : changes) {
    bool found = false;
    for (auto& k : keys)
      if (k.first == c.first) {
        // Leaving a key out sets its value to a marker that the output loop below skips, so the
        // key keeps its slot but writes no line.
        k.second = c.second ? c.second : "\x01";
        found = true;
      }
    // Only a change with a value adds a new key; a nullptr change to a key not in VALID adds
    // nothing, which already leaves it out.
    if (!found && c.second) keys.push_back({c.first, c.second});
  }
  for (const auto& k : keys)
    if (k.second != "\x01") text += k.first + "=" + k.second + "\n";
  return text;
}

// Compares the components exactly; the expected vectors here are the literal numbers written to
// the file or results built from them, so no tolerance is used.
bool same(const math::float3& a, const math::float3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Each test gets its own temporary folder and a resource manager bound to the test context. The
// context's m_loadable set lists the only texture paths it will load; every other request fails.
// m_textureLoads and m_shaderLoads record each request in order.
class ParticleSystemTest : public hgrtest::SceneGraphTest {
 protected:
  // The base SetUp runs first so that context() exists before the manager is made with it. By
  // default only spark.png beside the description is loadable; tests that use other textures add
  // or replace entries.
  void SetUp() override {
    SceneGraphTest::SetUp();
    m_manager = new hgr::DefaultResourceManager(&context());
    context().m_loadable = {m_folder / "spark.png"};
  }
  // The fixture's manager reference is dropped before the base TearDown, undoing SetUp in reverse
  // order.
  void TearDown() override {
    m_manager = nullptr;
    SceneGraphTest::TearDown();
  }

  // Writes the description with the changes as name in the temporary folder; returns
  // its path.
  std::string write(const std::vector<Change>& changes = {}, const std::string& name = "spark.prt") {
    // With the default name every call overwrites spark.prt, so a loop that writes one case after
    // another always reads the latest text; pass another name to keep two files.
    writeFile(m_folder / name, descriptionText(changes));
    return m_folder / name;
  }

  // The description read from the file at path (not checked).
  Ptr<Description> read(const std::string& path) {
    // check() is not called here, so out-of-range values survive reading, and the check tests rely
    // on that to reach check() with them.
    Ptr<Description> d(new Description);
    io::FileInputStream in(path.c_str());
    // read() throws io::IOException on the first bad value, leaving d partly filled.
    d->read(&in);
    return d;
  }

  // Empty texture and shader paths make the system look for its resources in the description
  // file's own folder, as the first test expects.
  Ptr<ParticleSystem> load(const std::string& path, const char* texturePath = "", const char* shaderPath = "") {
    return Ptr<ParticleSystem>(new ParticleSystem(&context(), path.c_str(), m_manager, texturePath, shaderPath));
  }

  // The folder is per test; descriptions and the loadable texture paths are both built from it
  // with operator/.
  TempFolder m_folder;
  Ptr<hgr::DefaultResourceManager> m_manager;
};

// ---------------------------------------------------------------------------------
// Loading

TEST_F(ParticleSystemTest, LoadsEveryKeyAndItsResourcesFromBesideTheFile) {
  // No changes: the full VALID description, every key present and valid.
  const std::string path = write();
  Ptr<ParticleSystem> ps(load(path));
  // The reference stays valid because ps holds the description for the whole test.
  const Description& d = *ps->description();

  EXPECT_EQ(d.m_systemMaxEmissions, 4);
  EXPECT_EQ(d.m_emissionMaxParticles, 100);
  // "range 2 5" stores its type and the numbers as parameters 0 and 1.
  EXPECT_EQ(d.m_systemRate.type(), Domain::RANGE);
  EXPECT_EQ(d.m_systemRate.getParameter(0), 2.f);
  EXPECT_EQ(d.m_systemRate.getParameter(1), 5.f);
  EXPECT_EQ(d.m_emissionPosition.type(), Domain::SPHERE);
  // Parameter 4 of "sphere 0 0 0 1 2" is its fifth number, 2.
  EXPECT_EQ(d.m_emissionPosition.getParameter(4), 2.f);
  EXPECT_EQ(d.m_particleStartPosition.type(), Domain::BOX);
  EXPECT_EQ(d.m_particleStartPosition.getParameter(0), -1.f);
  EXPECT_EQ(d.m_particleStartSize.getParameter(0), 0.25f);
  EXPECT_EQ(d.m_particleSpriteEndRotationSpeed.type(), Domain::CONSTANT);
  EXPECT_EQ(d.m_gravity, -9.5f);
  EXPECT_TRUE(same(d.m_wind, math::float3(1, 0, -2)));
  EXPECT_EQ(d.m_textureFrameRate, 12.f);
  EXPECT_EQ(d.m_textureFrames, 16);
  // The enumeration words of VALID map to the constants with the same name.
  EXPECT_EQ(d.m_textureAnimation, ParticleSystem::ANIMATION_LIFE);
  EXPECT_EQ(d.m_textureView, ParticleSystem::VIEW_WORLDUP);
  EXPECT_EQ(d.m_emissionLimitKill, ParticleSystem::KILL_OLDEST);
  EXPECT_EQ(d.m_systemLimitKill, ParticleSystem::KILL_RANDOM);
  EXPECT_TRUE(d.m_particleUpdateAlways);
  EXPECT_EQ(text(d.m_textureName), "spark.png");
  EXPECT_EQ(text(d.m_shaderName), "sprite-alpha");
  // Left out: not aligned, and the user normal points up.
  EXPECT_FALSE(d.m_particleAlignedToUserNormal);
  EXPECT_TRUE(same(d.m_particleUserNormal, math::float3(0, 1, 0)));

  // The texture and shader come from the description file's folder, and the shader
  // draws with the texture.
  EXPECT_EQ(context().m_textureLoads, std::vector<std::string>({m_folder / "spark.png"}));
  // The shader path is the folder joined with shadername, with no suffix added.
  EXPECT_EQ(context().m_shaderLoads, std::vector<std::string>({m_folder / "sprite-alpha"}));
  ASSERT_NE(d.m_texture.ptr(), nullptr);
  ASSERT_NE(d.m_shader.ptr(), nullptr);
  // RecordingShader is the test context's shader type; its m_baseMap records the texture the
  // system handed to the shader.
  EXPECT_EQ(static_cast<hgrtest::RecordingShader*>(d.m_shader.ptr())->m_baseMap, d.m_texture.ptr());

  // A restarted visual named after its file, with nothing active.
  EXPECT_EQ(text(ps->name()), path);
  EXPECT_EQ(ps->flags(), 0x91);
  EXPECT_EQ(ps->emissions().size(), 0);
  EXPECT_EQ(ps->renderPrimitive(), nullptr);
  // "constant 3" always gives 3, while "range 1 2" draws a random lifetime, so only the bounds of
  // the latter are checked.
  EXPECT_EQ(ps->systemStopTime(), 3.f);
  EXPECT_GE(ps->systemLifeTime(), 1.f);
  EXPECT_LE(ps->systemLifeTime(), 2.f);
  // The bound radius is expected to be 1e10 whatever the description holds.
  EXPECT_EQ(ps->boundRadius(), 1e10f);
}

// "textures" has no trailing separator and still yields "textures/spark.png", while "shaders/"
// yields no doubled one, so the join adds a separator only when the path lacks one.
TEST_F(ParticleSystemTest, GivenPathsAreJoinedWithTheNames) {
  // The texture now comes from the given folder, so that path replaces the default loadable entry.
  context().m_loadable = {"textures/spark.png"};
  Ptr<ParticleSystem> ps(load(write(), "textures", "shaders/"));
  EXPECT_EQ(context().m_textureLoads, std::vector<std::string>({"textures/spark.png"}));
  EXPECT_EQ(context().m_shaderLoads, std::vector<std::string>({"shaders/sprite-alpha"}));
}

TEST_F(ParticleSystemTest, WithoutAManagerTheInstalledOneIsUsedOrMade) {
  // Precondition: no globals are installed when this test starts; constructing with a null manager
  // installs them.
  ASSERT_EQ(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  Ptr<ParticleSystem> ps(new ParticleSystem(&context(), write().c_str(), nullptr, "", ""));
  ASSERT_NE(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  hgr::ResourceManager* installed = lang::GlobalStorage::sm_instance.m_hgr->m_resourceManager;
  ASSERT_NE(installed, nullptr);
  // The installed manager cached the texture.
  EXPECT_EQ(installed->getTexture((m_folder / "spark.png").c_str()), ps->description()->m_texture.ptr());
  EXPECT_EQ(context().m_textureLoads.size(), 1u);
}

TEST_F(ParticleSystemTest, UserNormalIsReadWhenGiven) {
  // Neither alignment key is in VALID, so both are appended; elasticity stays at constant 0
  // because elasticity and alignment to the user normal cannot be combined, as the elasticity test
  // below shows.
  Ptr<ParticleSystem> ps(load(write({{"particlealignedtousernormal", "true"},
                                     {"particleusernormal", "0 0 2"},
                                     {"particlespriteelasticity", "constant 0"}})));
  const Description& d = *ps->description();
  EXPECT_TRUE(d.m_particleAlignedToUserNormal);
  EXPECT_TRUE(same(d.m_particleUserNormal, math::float3(0, 0, 2)));
  // The basis is orthonormal with the normal's direction as its z axis.
  const math::float3x3& b = ps->userNormalBasis();
  EXPECT_TRUE(same(b.getColumn(2), math::float3(0, 0, 1)));
  EXPECT_FLOAT_EQ(math::length(b.getColumn(0)), 1.f);
  EXPECT_FLOAT_EQ(math::length(b.getColumn(1)), 1.f);
}

TEST_F(ParticleSystemTest, DomainValues) {
  // Each case replaces systemrate and reads the file without checking it; only the parameters
  // listed are compared, so "none 7" checks just parameter 0.
  const struct {
    const char* value;
    Domain::DomainType type;
    std::vector<float> params;
  } cases[] = {
      {"range 2 5", Domain::RANGE, {2, 5}},
      {"Range 2 5", Domain::RANGE, {2, 5}},
      {"  RANGE\t-2.5   1e1  ", Domain::RANGE, {-2.5f, 10}},
      {"range 2", Domain::RANGE, {2, 0}},             // a missing last number is 0
      {"range", Domain::RANGE, {0, 0}},
      {"constant 3 4 5", Domain::CONSTANT, {3, 0}},   // the rest is ignored
      {"range 1 2 three", Domain::RANGE, {1, 2}},
      {"none 7", Domain::NONE, {0}},
      {"sphere 1 2 3 4", Domain::SPHERE, {1, 2, 3, 4, 0}},
      {"triangle 1 2 3 4 5 6 7 8 9", Domain::TRIANGLE, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"disk 0 0 0 0 1 0 1 2", Domain::DISK, {0, 0, 0, 0, 1, 0, 1, 2}},
  };
  // The type word is matched without regard to case and surrounding spaces or tabs. Numbers
  // missing at the end read as 0, and anything after the count a type needs is ignored, so
  // "constant 3 4 5" keeps only 3 and "range 1 2 three" keeps 1 and 2.
  for (const auto& c : cases) {
    Ptr<Description> d(read(write({{"systemrate", c.value}})));
    EXPECT_EQ(d->m_systemRate.type(), c.type) << c.value;
    for (size_t i = 0; i < c.params.size(); ++i)
      EXPECT_EQ(d->m_systemRate.getParameter(int(i)), c.params[i]) << c.value << ", parameter " << i;
  }
}

// Missing components read as 0, an empty value gives the zero vector, and a fourth number is
// ignored.
TEST_F(ParticleSystemTest, VectorValues) {
  const struct {
    const char* value;
    math::float3 wind;
  } cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1 2", {1, 2, 0}},
      {"", {0, 0, 0}},
      {"1 2 3 4", {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_TRUE(same(read(write({{"wind", c.value}}))->m_wind, c.wind)) << c.value;
}

TEST_F(ParticleSystemTest, ReadingNamesTheKeyAndTheFileOfTheFirstBadValue) {
  const std::string file = m_folder / "spark.prt";
  // Each case spoils one or two keys; the expected text names the key and the file path as passed
  // to the reader. Domains, vectors, enumerations and plain numbers each have their own wording,
  // and for numbers and booleans a missing key has a message of its own. A non-number within the
  // count a domain needs fails, unlike the extra word in the domain test: "sphere 0 0 x 1 2" and
  // "range 2,5" are refused.
  const struct {
    std::vector<Change> changes;
    std::string message;
  } cases[] = {
      {{{"systemrate", nullptr}}, "Failed to value domain type string from variable systemrate in file " + file},
      {{{"particlelifetime", ""}}, "Failed to value domain type string from variable particlelifetime in file " + file},
      {{{"systemrate", "ranges 2 5"}}, "Invalid value domain type string in variable systemrate in file " + file},
      {{{"emissionposition", "sphere 0 0 x 1 2"}}, "Failed to parse value domain emissionposition in file " + file},
      {{{"systemrate", "range 2,5"}}, "Failed to parse value domain systemrate in file " + file},
      {{{"wind", nullptr}}, "Failed to parse 3-vector wind in file " + file},
      {{{"wind", "1 north 3"}}, "Failed to parse 3-vector wind in file " + file},
      {{{"particleusernormal", "0 1 up"}}, "Failed to parse 3-vector particleusernormal in file " + file},
      {{{"textureview", "worldup"}}, "Failed to read ViewType textureview from " + file},
      {{{"textureanimation", "LOOPS"}}, "Failed to read AnimationType textureanimation from " + file},
      {{{"textureanimation", nullptr}}, "Failed to read AnimationType textureanimation from " + file},
      {{{"emissionlimitkill", "Oldest"}}, "Failed to read KillType emissionlimitkill from " + file},
      {{{"systemlimitkill", ""}}, "Failed to read KillType systemlimitkill from " + file},
      {{{"systemmaxemissions", "many"}}, "Failed to parse integer systemmaxemissions from \"" + file + "\""},
      {{{"textureframes", nullptr}}, "Failed to parse number, no key textureframes in \"" + file + "\""},
      {{{"gravity", "down"}}, "Failed to parse number gravity from \"" + file + "\""},
      {{{"particleupdatealways", nullptr}}, "Failed to parse boolean, no key particleupdatealways in \"" + file + "\""},
      {{{"particlealignedtousernormal", "maybe"}}, "Failed to parse boolean particlealignedtousernormal from \"" + file + "\""},
      // Keys are read in a fixed order: the earlier bad key is reported.
      {{{"wind", nullptr}, {"systemrate", "cube"}}, "Invalid value domain type string in variable systemrate in file " + file},
  };
  // write() overwrites spark.prt on each pass, so path always holds the current case.
  for (const auto& c : cases) {
    const std::string path = write(c.changes);
    EXPECT_EQ(thrown<io::IOException>([&] { read(path); }), c.message);
    // Loading fails the same way, before asking for any resource.
    EXPECT_EQ(thrown<io::IOException>([&] { load(path); }), c.message);
  }
  // No case reached a resource request, neither through read nor through load.
  EXPECT_TRUE(context().m_textureLoads.empty());
  EXPECT_TRUE(context().m_shaderLoads.empty());
}

TEST_F(ParticleSystemTest, MissingTextsAreEmpty) {
  // texturename and shadername may be left out: they read as strings without data instead of
  // failing, unlike the numeric keys.
  Ptr<Description> d(read(write({{"texturename", nullptr}, {"shadername", nullptr}})));
  EXPECT_FALSE(d->m_textureName.hasData());
  EXPECT_FALSE(d->m_shaderName.hasData());
}

TEST_F(ParticleSystemTest, EnumerationWordsAreExactUpperCase) {
  const struct {
    const char* key;
    const char* word;
    int value;
  } cases[] = {
      {"textureview", "CAMERAUP", ParticleSystem::VIEW_CAMERAUP},
      {"textureview", "WORLDUP", ParticleSystem::VIEW_WORLDUP},
      {"textureanimation", "LOOP", ParticleSystem::ANIMATION_LOOP},
      {"textureanimation", "RANDOM", ParticleSystem::ANIMATION_RANDOM},
      {"systemlimitkill", "NONE", ParticleSystem::KILL_NONE},
      {"systemlimitkill", "OLDEST", ParticleSystem::KILL_OLDEST},
      {"emissionlimitkill", "RANDOM", ParticleSystem::KILL_RANDOM},
  };
  // Each case writes one word; got reads the field that belongs to the case's key, so the
  // comparison is done as int across the four enumeration types.
  for (const auto& c : cases) {
    Ptr<Description> d(read(write({{c.key, c.word}})));
    const std::string key = c.key;
    const int got = key == "textureview"        ? int(d->m_textureView)
                    : key == "textureanimation" ? int(d->m_textureAnimation)
                    : key == "systemlimitkill"  ? int(d->m_systemLimitKill)
                                                : int(d->m_emissionLimitKill);
    EXPECT_EQ(got, c.value) << c.key << "=" << c.word;
  }
}

TEST_F(ParticleSystemTest, BadWordLeavesTheInvalidValue) {
  // Reading by hand keeps the Description reachable after read throws, so its fields can be looked
  // at.
  Ptr<Description> d(new Description);
  writeFile(m_folder / "bad.prt", descriptionText({{"textureview", "UP"}}));
  io::FileInputStream in((m_folder / "bad.prt").c_str());
  // "UP" is no accepted view word, so reading stops at textureview.
  EXPECT_THROW(d->read(&in), io::IOException);
  // A refused word leaves the field at its INVALID value, which check() refuses on its own, as a
  // later test shows.
  EXPECT_EQ(d->m_textureView, ParticleSystem::VIEW_INVALID);
  EXPECT_EQ(d->m_textureAnimation, ParticleSystem::ANIMATION_LIFE);  // read before it
}

// ---------------------------------------------------------------------------------
// Checks

TEST_F(ParticleSystemTest, CheckReportsTheFirstValueOutOfRange) {
  // The path only appears in the messages; the file need not exist.
  const std::string f = "fx/spark.prt";
  // Worked limits, all with maximum 10922: 2 × 5461 = 10922 passes, 2 × 5462 = 10924 fails, and
  // 10922 × 10922 = 119290084 fails on the product although each count is at its maximum. 1e300
  // overflows the float to inf, which the message prints. For frames, 2147395600 = 46340² and
  // 1050625 = 1025² are squares above 1048576 = 1024², so they fail on the maximum; the non-square
  // 2147395599 fails as not square.
  const struct {
    std::vector<Change> changes;
    std::string message;  // empty: passes
  } cases[] = {
      {{{"systemmaxemissions", "1"}, {"emissionmaxparticles", "10922"}}, ""},
      {{{"systemmaxemissions", "10922"}, {"emissionmaxparticles", "1"}}, ""},
      {{{"systemmaxemissions", "0"}}, "Invalid value in \"" + f + "\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
      {{{"systemmaxemissions", "10923"}, {"emissionmaxparticles", "1"}},
       "Invalid value in \"" + f + "\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
      {{{"systemmaxemissions", "-1"}}, "Invalid value in \"" + f + "\": SystemMaxEmissions=-1 (out-of-range, max is 10922)"},
      {{{"emissionmaxparticles", "0"}}, "Invalid value in \"" + f + "\": MaxParticles=0 (out-of-range, max is 10922)"},
      {{{"systemmaxemissions", "1"}, {"emissionmaxparticles", "10923"}},
       "Invalid value in \"" + f + "\": MaxParticles=10923 (out-of-range, max is 10922)"},
      // Both limits in range, but not their product.
      {{{"systemmaxemissions", "2"}, {"emissionmaxparticles", "5461"}}, ""},
      {{{"systemmaxemissions", "2"}, {"emissionmaxparticles", "5462"}},
       "Invalid value in \"" + f + "\": SystemMaxEmissions*MaxParticles=10924 (out-of-range, max is 10922)"},
      {{{"systemmaxemissions", "10922"}, {"emissionmaxparticles", "10922"}},
       "Invalid value in \"" + f + "\": SystemMaxEmissions*MaxParticles=119290084 (out-of-range, max is 10922)"},
      {{{"textureframerate", "0"}}, ""},
      {{{"textureframerate", "100"}}, ""},
      {{{"textureframerate", "-0.5"}}, "Invalid value in \"" + f + "\": textureFrameRate=-0.5 (out-of-range 0-100)"},
      {{{"textureframerate", "100.5"}}, "Invalid value in \"" + f + "\": textureFrameRate=100.5 (out-of-range 0-100)"},
      {{{"textureframerate", "1e300"}}, "Invalid value in \"" + f + "\": textureFrameRate=inf (out-of-range 0-100)"},
      {{{"textureframes", "1"}}, ""},
      {{{"textureframes", "25"}}, ""},
      {{{"textureframes", "1048576"}}, ""},
      {{{"textureframes", "8"}}, "Invalid value in \"" + f + "\": TextureFrames=8 (not square of integer)"},
      {{{"textureframes", "0"}}, "Invalid value in \"" + f + "\": TextureFrames=0 (not square of integer)"},
      {{{"textureframes", "-4"}}, "Invalid value in \"" + f + "\": TextureFrames=-4 (not square of integer)"},
      // The message shows its number with six significant digits.
      {{{"textureframes", "2147395599"}}, "Invalid value in \"" + f + "\": TextureFrames=2.1474e+09 (not square of integer)"},
      {{{"textureframes", "2147395600"}},
       "Invalid value in \"" + f + "\": TextureFrames=2147395600 (out-of-range, max is 1048576)"},
      {{{"textureframes", "1050625"}}, "Invalid value in \"" + f + "\": TextureFrames=1050625 (out-of-range, max is 1048576)"},
      // The first violation in the order of the checks wins.
      {{{"textureframes", "8"}, {"systemmaxemissions", "0"}},
       "Invalid value in \"" + f + "\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
  };
  // Each case is read without check, so check() sees the out-of-range values directly; an empty
  // message means the case passes.
  for (const auto& c : cases) {
    Ptr<Description> d(read(write(c.changes)));
    if (c.message.empty())
      EXPECT_NO_THROW(d->check(f.c_str())) << descriptionText(c.changes);
    else
      EXPECT_EQ(thrown<io::IOException>([&] { d->check(f.c_str()); }), c.message);
  }
}

TEST_F(ParticleSystemTest, CheckRefusesInvalidEnumerations) {
  const std::string f = "spark.prt";
  const struct {
    void (*spoil)(Description&);
    std::string message;
  } cases[] = {
      {[](Description& d) { d.m_systemLimitKill = ParticleSystem::KILL_INVALID; },
       "Invalid value  in \"" + f + "\": systemLimitKill invalid"},
      {[](Description& d) { d.m_emissionLimitKill = ParticleSystem::KILL_INVALID; },
       "Invalid value  in \"" + f + "\": emissionLimitKill invalid"},
      {[](Description& d) { d.m_textureAnimation = ParticleSystem::ANIMATION_INVALID; },
       "Invalid value  in \"" + f + "\": textureAnimation invalid"},
      {[](Description& d) { d.m_textureView = ParticleSystem::VIEW_INVALID; },
       "Invalid value  in \"" + f + "\": particleView invalid"},
  };
  // Each case reads a fresh valid description and spoils one field, so that field is the only
  // thing check() can refuse.
  for (const auto& c : cases) {
    Ptr<Description> d(read(write()));
    c.spoil(*d);
    EXPECT_EQ(thrown<io::IOException>([&] { d->check(f.c_str()); }), c.message);
  }
  // A description never read fails at its first count.
  Ptr<Description> empty(new Description);
  // A Description that was never read has SystemMaxEmissions 0, so the range check on that count
  // is what reports.
  EXPECT_EQ(thrown<io::IOException>([&] { empty->check(f.c_str()); }),
            "Invalid value in \"" + f + "\": SystemMaxEmissions=0 (out-of-range, max is 10922)");
}

// Elasticity CONSTANT 0 passes even with rotation and alignment on. Rotation counts as in use
// unless both its angle and its start speed are CONSTANT 0; the end speed alone does not count,
// and "range 0 0" counts as in use. Rotation is checked before alignment.
TEST_F(ParticleSystemTest, ElasticityExcludesSpriteRotationAndAlignment) {
  const std::string f = "spark.prt";
  const std::string rotation = "Invalid combination in \"" + f + "\": Sprite rotation and elasticity are mutually exclusive";
  const std::string aligned =
      "Invalid combination in \"" + f + "\": particleAlignedToUserNormal and elasticity are mutually exclusive";
  const struct {
    const char *elasticity, *rotation, *startSpeed, *endSpeed, *alignedToNormal;
    std::string message;
  } cases[] = {
      // Elasticity CONSTANT 0 is not in use, whatever else is.
      {"constant 0", "range 0 1", "constant 5", "constant 5", "true", ""},
      // Rotation is not in use when both its angle and start speed are CONSTANT 0.
      {"constant 0.5", "constant 0", "constant 0", "constant 3", "false", ""},
      {"constant 0.5", "range 0 1", "constant 0", "constant 0", "false", rotation},
      {"constant 0.5", "constant 0", "constant 1", "constant 0", "false", rotation},
      {"constant 0.5", "range 0 0", "constant 0", "constant 0", "false", rotation},
      {"range 0 0", "constant 0", "constant 0", "constant 0", "false", ""},
      {"constant 0.5", "constant 0", "constant 0", "constant 0", "true", aligned},
      {"none", "constant 0", "constant 0", "constant 0", "false", ""},
      {"constant 0.5", "range 0 1", "constant 0", "constant 0", "true", rotation},  // checked first
  };
  for (const auto& c : cases) {
    // All five keys are replaced in every case, so no VALID value leaks into a case.
    std::vector<Change> changes = {{"particlespriteelasticity", c.elasticity},
                                   {"particlespriterotation", c.rotation},
                                   {"particlespritestartrotationspeed", c.startSpeed},
                                   {"particlespriteendrotationspeed", c.endSpeed},
                                   {"particlealignedtousernormal", c.alignedToNormal}};
    Ptr<Description> d(read(write(changes)));
    // The end speed is left out of the trace label.
    SCOPED_TRACE(std::string(c.elasticity) + " / " + c.rotation + " / " + c.startSpeed + " / " + c.alignedToNormal);
    if (c.message.empty())
      EXPECT_NO_THROW(d->check(f.c_str()));
    else
      EXPECT_EQ(thrown<io::IOException>([&] { d->check(f.c_str()); }), c.message);
  }
}

TEST_F(ParticleSystemTest, LoadChecksBeforeLoadingResources) {
  // Frames 8 read without complaint but fail check(), which load runs after reading.
  const std::string path = write({{"textureframes", "8"}});
  EXPECT_EQ(thrown<io::IOException>([&] { load(path); }),
            "Invalid value in \"" + path + "\": TextureFrames=8 (not square of integer)");
  // Because check() failed first, neither resource was requested.
  EXPECT_TRUE(context().m_textureLoads.empty());
  EXPECT_TRUE(context().m_shaderLoads.empty());
}

// ---------------------------------------------------------------------------------
// Frames, copies, restarts

TEST_F(ParticleSystemTest, FramesFormASquareGridNumberedRowByRow) {
  // side is the square root of frames.
  const struct {
    const char* frames;
    int side;
  } cases[] = {{"1", 1}, {"4", 2}, {"16", 4}, {"25", 5}};
  for (const auto& c : cases) {
    Ptr<ParticleSystem> ps(load(write({{"textureframes", c.frames}})));
    const Description& d = *ps->description();
    EXPECT_FLOAT_EQ(d.m_frameSize, 1.f / float(c.side)) << c.frames;
    ASSERT_EQ(d.m_frameTable.size(), 2 * c.side * c.side) << c.frames;
    // Frame k sits at column k % side and row k / side; the table holds its u then v, each a
    // multiple of 1 / side.
    for (int k = 0; k < c.side * c.side; ++k) {
      EXPECT_FLOAT_EQ(d.m_frameTable[2 * k], float(k % c.side) / float(c.side)) << c.frames << ", frame " << k;
      EXPECT_FLOAT_EQ(d.m_frameTable[2 * k + 1], float(k / c.side) / float(c.side)) << c.frames << ", frame " << k;
    }
  }
  // Worked: 16 frames give side 4 and frame size 0.25; frame 5 is column 1, row 1, so entries 10
  // and 11 are both 0.25.
  Ptr<ParticleSystem> sixteen(load(write({{"textureframes", "16"}})));
  EXPECT_EQ(sixteen->description()->m_frameSize, 0.25f);
  EXPECT_EQ(sixteen->description()->m_frameTable[10], 0.25f);  // frame 5
  EXPECT_EQ(sixteen->description()->m_frameTable[11], 0.25f);
}

TEST_F(ParticleSystemTest, RoomIsMadeForAFullSystem) {
  // Loading reserves room for the largest system the description allows: 3 emissions of 50
  // particles each, with none active yet.
  Ptr<ParticleSystem> ps(load(write({{"systemmaxemissions", "3"}, {"emissionmaxparticles", "50"}})));
  const lang::Array<ParticleSystem::Emission>& emissions = ps->emissions();
  EXPECT_EQ(emissions.size(), 0);
  ASSERT_GE(emissions.capacity(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_GE(emissions.data()[i].m_particles.capacity(), 50) << i;
}

TEST_F(ParticleSystemTest, CopiesShareTheDescriptionAndStartAfresh) {
  // A stop-time range lets a copy and its restarts draw different values.
  Ptr<ParticleSystem> source(load(write({{"systemstoptime", "range 10 20"}})));
  (new hgr::Node)->linkTo(source);

  // clone returns a Node, and the cast below relies on it being a ParticleSystem.
  Ptr<hgr::Node> cloned(source->clone());
  ParticleSystem* copy = static_cast<ParticleSystem*>(cloned.ptr());
  // The description is shared by pointer, not copied.
  EXPECT_EQ(copy->description(), source->description());
  EXPECT_EQ(text(copy->name()), text(source->name()));
  EXPECT_EQ(copy->flags(), source->flags());
  EXPECT_EQ(copy->emissions().size(), 0);
  EXPECT_EQ(copy->renderPrimitive(), nullptr);
  // The copy draws its own stop time from the shared domain.
  EXPECT_GE(copy->systemStopTime(), 10.f);
  EXPECT_LE(copy->systemStopTime(), 20.f);
  // Children are cloned too: the copy has a child of its own, not the source's.
  EXPECT_NE(copy->firstChild(), nullptr);
  EXPECT_NE(copy->firstChild(), source->firstChild());

  // Restarts draw new times from the domains.
  bool changed = false;
  // Up to 20 restarts, stopping at the first that draws a stop time other than the first one.
  const float first = copy->systemStopTime();
  for (int i = 0; i < 20 && !changed; ++i) {
    copy->restart();
    EXPECT_GE(copy->systemStopTime(), 10.f);
    EXPECT_LE(copy->systemStopTime(), 20.f);
    changed = copy->systemStopTime() != first;
  }
  EXPECT_TRUE(changed);

  // The description outlives the system it was loaded with.
  Ptr<Description> shared(source->description());
  // Dropping the source leaves two references: ours and the clone's.
  source = nullptr;
  EXPECT_EQ(shared->references(), 2);
}

TEST_F(ParticleSystemTest, FailedReloadKeepsTheDescription) {
  Ptr<ParticleSystem> ps(load(write()));
  // A copy made before the reload, sharing the first description.
  Ptr<ParticleSystem> copy(new ParticleSystem(*ps));
  Description* before = ps->description();
  const std::string bad = write({{"gravity", nullptr}}, "bad.prt");
  // The missing gravity key throws while reading, and the system keeps its description and name.
  EXPECT_THROW(ps->load(&context(), bad.c_str(), m_manager, "", ""), io::IOException);
  EXPECT_EQ(ps->description(), before);
  EXPECT_EQ(ps->description()->m_gravity, -9.5f);
  EXPECT_EQ(text(ps->name()), m_folder / "spark.prt");

  // A good reload gives this system a new description; its copy keeps the old one.
  context().m_loadable.insert(m_folder / "smoke.png");
  // smoke.png was made loadable just before, so this reload succeeds.
  ps->load(&context(), write({{"texturename", "smoke.png"}}, "smoke.prt").c_str(), m_manager, "", "");
  EXPECT_EQ(text(ps->description()->m_textureName), "smoke.png");
  EXPECT_EQ(text(ps->name()), m_folder / "smoke.prt");
  // The copy still references the old description, which keeps it alive with its old texture name.
  EXPECT_EQ(copy->description(), before);
  EXPECT_EQ(text(before->m_textureName), "spark.png");
}

// ---------------------------------------------------------------------------------
// Drawing

TEST_F(ParticleSystemTest, RenderOfASystemWithoutEmissionsDrawsNothing) {
  Ptr<ParticleSystem> ps(load(write()));
  Ptr<hgr::Camera> camera(new hgr::Camera);
  // The recorder counts GL calls made while it exists.
  platform::GLRecorder recorder;
  // Priorities 0, 1 and -1 all leave the system without a primitive and without GL calls.
  for (int priority : {0, 1, -1}) ps->render(&context(), camera, priority);
  EXPECT_EQ(recorder.total(), 0u);
  EXPECT_EQ(ps->renderPrimitive(), nullptr);
  EXPECT_EQ(context().statistics().renderedPrimitives, 0);
}

TEST_F(ParticleSystemTest, ReportsItsShader) {
  Ptr<ParticleSystem> ps(load(write()));
  lang::Array<gr::Shader*> shaders;
  // getShaders appends rather than replacing: the entry already there stays at index 0.
  shaders.add(nullptr);
  ps->getShaders(shaders);
  ASSERT_EQ(shaders.size(), 2);
  // The system adds exactly one shader, the description's.
  EXPECT_EQ(shaders[1], ps->description()->m_shader.ptr());
}

// ---------------------------------------------------------------------------------
// Bad files and streams

// Claims more bytes than it delivers.
class ShortStream : public io::InputStream {
 public:
  // Fills with 'a' and hands out at most 10 bytes in all, then returns 0 while available() keeps
  // reporting 100, so a reader that trusts available() gets fewer bytes than it asked for.
  int read(void* data, int size) override {
    const int n = m_left < size ? m_left : size;
    std::memset(data, 'a', size_t(n));
    m_left -= n;
    return n;
  }
  // Seeking always fails.
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return 100; }
  // The reader names the stream by this text in its message.
  lang::String toString() const override { return "short.prt"; }

 private:
  // Bytes still to hand out.
  int m_left = 10;
};

TEST_F(ParticleSystemTest, BadFilesAreRefusedWithTheirName) {
  ShortStream shortStream;
  Ptr<Description> d(new Description);
  // The short read is reported with the stream's name.
  EXPECT_EQ(thrown<io::IOException>([&] { d->read(&shortStream); }), "Failed to read particle system short.prt");

  const std::string missing = m_folder / "missing.prt";
  EXPECT_EQ(thrown<io::IOException>([&] { load(missing); }), "Failed to open " + missing);

  // Not a property set at all.
  writeFile(m_folder / "noise.prt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // A binary file is refused with an IOException; its message is not checked.
  EXPECT_THROW(load(m_folder / "noise.prt"), io::IOException);
  writeFile(m_folder / "empty.prt", "");
  // An empty file has no keys, so the first key read, systemmaxemissions, is reported missing.
  EXPECT_EQ(thrown<io::IOException>([&] { load(m_folder / "empty.prt"); }),
            "Failed to parse number, no key systemmaxemissions in \"" + (m_folder / "empty.prt") + "\"");
  // None of these bad files got as far as a texture request.
  EXPECT_TRUE(context().m_textureLoads.empty());
}

TEST_F(ParticleSystemTest, MissingResourcesFailWithTheManagersException) {
  const std::string path = write({{"texturename", "gone.png"}});
  const std::string texture = m_folder / "gone.png";
  // gone.png is not loadable: the manager tries it twice, and its GraphicsException reaches the
  // caller unchanged.
  EXPECT_EQ(thrown<gr::GraphicsException>([&] { load(path); }), "Cannot load texture " + texture + " (attempt 2)");

  // Once the texture loads, a shader the context does not know fails with the manager's message.
  context().m_loadable.insert(texture);
  EXPECT_EQ(thrown<gr::GraphicsException>([&] { load(write({{"shadername", "glow"}})); }),
            "Shader template " + (m_folder / "glow") + " not found");
}

TEST_F(ParticleSystemTest, PathsTooLongToJoinAreRefused) {
  const std::string longPath(300, 'd');
  // A 300-byte texture path joined with the name is refused before any load is tried.
  EXPECT_EQ(thrown<io::IOException>([&] { load(write(), longPath.c_str(), ""); }),
            "Too long path name: \"" + longPath + "\" and \"spark.png\"");
  EXPECT_TRUE(context().m_textureLoads.empty());
}

}  // namespace
