// Particle systems: reading and checking a description from its property file, and
// loading, restarting, rendering and bounding a system.
#include <hgr/ParticleSystem.h>

#include <gr/Context.h>
#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/ResourceManager.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <io/PathName.h>
#include <io/PropertyParser.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/Math.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace hgr {

// ---------------------------------------------------------------------------------
// Reading one key. name is the property set's name (the description file's), which
// every message quotes; key is lower case.

namespace {

// std::isspace takes an unsigned char value or EOF, so a negative char is widened through unsigned
// char first.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next number of a value, read from s on; *s moves past it. Only white space left
// reads as 0. False for text that is no number.
bool nextNumber(const char** s, float* out) {
  // Example: for "  1.5 2" the first call yields 1.5 and leaves *s at " 2", the second yields 2,
  // and any later call yields 0 and true.
  const char* p = *s;
  while (isSpace(*p)) ++p;
  // The end of the text counts as a number, so a value with too few numbers reads its missing ones
  // as 0 instead of failing.
  if (!*p) {
    *s = p;
    *out = 0.f;
    return true;
  }
  int error = 0;
  const char* end = p;
  const float v = lang::Float::parse(p, &end, &error);
  // On a parse error neither *s nor *out is touched, so the caller keeps its old position.
  if (error) return false;
  *s = end;
  *out = v;
  return true;
}

// Reads a domain as a type word followed by as many numbers as getParameterCount gives for that
// type; missing trailing numbers read as 0 through nextNumber.
void readDomain(const io::PropertyParser& parser, const lang::String& name, math::Domain& domain, const char* key) {
  // The value lives in the parser's work buffer: it is used up before the next lookup.
  const char* value = parser.getString(key);
  char word[256];
  const char* rest = value;
  // A missing key (null value) and a value with no word both throw; the parameters are then read
  // from rest on.
  if (!value || lang::String::scanString(value, word, sizeof(word), &rest) == 0)
    lang::throwError(
        io::IOException(lang::Format("Failed to value domain type string from variable {0} in file {1}", key, name)));
  // The type word is upper-cased before the lookup, so the file may write it in any case, unlike
  // the words read by readEnum.
  for (char* c = word; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));

  const math::Domain::DomainType type = math::Domain::toDomainType(word);
  if (type == math::Domain::UNKNOWN)
    lang::throwError(
        io::IOException(lang::Format("Invalid value domain type string in variable {0} in file {1}", key, name)));

  // Filled in a local and assigned at the end, so a throw part way leaves the caller's domain as
  // it was.
  math::Domain read;
  read.setType(type);
  const int count = math::Domain::getParameterCount(type);
  for (int i = 0; i < count; ++i) {
    float v;
    if (!nextNumber(&rest, &v))
      lang::throwError(io::IOException(lang::Format("Failed to parse value domain {0} in file {1}", key, name)));
    read.setParameter(i, v);
  }
  domain = read;
}

// Three numbers in x, y, z order; a missing key throws, and "1 2" reads as (1, 2, 0) because the
// text's end reads as 0. The target changes only on success.
void readVector(const char* value, const lang::String& name, math::float3& vector, const char* key) {
  math::float3 read;
  const char* rest = value;
  if (!value || !nextNumber(&rest, &read.x) || !nextNumber(&rest, &read.y) || !nextNumber(&rest, &read.z))
    lang::throwError(io::IOException(lang::Format("Failed to parse 3-vector {0} in file {1}", key, name)));
  vector = read;
}

void readVector(const io::PropertyParser& parser, const lang::String& name, math::float3& vector, const char* key) {
  readVector(parser.getString(key), name, vector, key);
}

// Only an absent key takes the default; a present key whose text is no number still throws.
void readVectorOpt(const io::PropertyParser& parser, const lang::String& name, math::float3& vector,
                   const char* key, const math::float3& defaultValue) {
  if (!parser.hasKey(key)) {
    vector = defaultValue;
    return;
  }
  readVector(parser.getString(key), name, vector, key);
}

// A missing key leaves an empty string and never throws; load later joins it to a folder as a file
// name.
void readString(const io::PropertyParser& parser, lang::String& text, const char* key) {
  const char* value = parser.getString(key);
  text = lang::String(value ? value : "");
}

// One of the words (exactly as written, upper case) selects its index; any other value,
// and a missing key, leaves the invalid value and fails with the type's message.
template <class E>
void readEnum(const io::PropertyParser& parser, const lang::String& name, E& field, const char* key,
              const char* const* words, int count, E invalid, const char* typeName) {
  field = invalid;
  const char* value = parser.getString(key);
  // The comparison is case sensitive: "loop" fails where "LOOP" is index 0. A null value skips the
  // loop and throws.
  for (int i = 0; value && i < count; ++i)
    if (std::strcmp(value, words[i]) == 0) {
      // Index i becomes enum value i, so each word list must follow its enum's order; for example
      // "RANDOM" in ANIMATION_WORDS gives value 2.
      field = E(i);
      return;
    }
  lang::throwError(io::IOException(lang::Format(lang::String("Failed to read ") + typeName + " {0} from {1}", key, name)));
}

// Each list's length is the count passed with it to readEnum.
const char* const KILL_WORDS[] = {"NONE", "OLDEST", "RANDOM"};
const char* const VIEW_WORDS[] = {"CAMERAUP", "WORLDUP"};
const char* const ANIMATION_WORDS[] = {"LOOP", "LIFE", "RANDOM"};

void readKill(const io::PropertyParser& parser, const lang::String& name, ParticleSystem::KillType& field,
              const char* key) {
  // Both kill keys share this; KILL_INVALID stays in the field when the word is unknown.
  readEnum(parser, name, field, key, KILL_WORDS, 3, ParticleSystem::KILL_INVALID, "KillType");
}

// A domain that is CONSTANT 0 is not in use.
bool isZero(const math::Domain& domain) {
  // Only the CONSTANT type is tested: a domain of another type whose parameters are all 0 still
  // counts as in use.
  return domain.type() == math::Domain::CONSTANT && domain.getParameter(0) == 0.f;
}

// The whole square root of n >= 0, n's grid side when n is a square.
int squareRoot(int n) {
  // The double root may be off by one for large n; the two loops correct it, and long long keeps
  // (s + 1) * (s + 1) from overflowing. Example: 15 gives 3, 16 gives 4.
  long long s = static_cast<long long>(std::sqrt(static_cast<double>(n)));
  while (s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return int(s);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Description

ParticleSystem::Description::Description()
    : m_systemMaxEmissions(0),
      m_emissionMaxParticles(0),
      m_gravity(0.f),
      m_textureFrameRate(0.f),
      m_textureFrames(0),
      m_textureAnimation(ANIMATION_INVALID),
      m_textureView(VIEW_INVALID),
      m_emissionLimitKill(KILL_NONE),
      m_systemLimitKill(KILL_NONE),
      m_particleUpdateAlways(false),
      m_particleAlignedToUserNormal(false),
      m_particleUserNormal(0.f, 1.f, 0.f),
      m_frameSize(0.f) {}

ParticleSystem::Description::~Description() {}

// Keys are read in this order and the first bad one throws, leaving the fields read before it
// already changed; load therefore reads into a fresh description. Ranges are left to check.
void ParticleSystem::Description::read(io::InputStream* in) {
  const lang::String name = in->toString();

  // The whole stream, ended with a NUL; a stream that delivers less than it claimed to
  // hold is refused with the description format's own message.
  int size = 0;
  const std::unique_ptr<char[]> text = io::readWhole(in, &size, "Failed to read particle system {0}");

  const io::PropertyParser parser(lang::String(text.get()), name);

  m_systemMaxEmissions = parser.getInt("systemmaxemissions");
  readDomain(parser, name, m_systemRate, "systemrate");
  readDomain(parser, name, m_systemStopTime, "systemstoptime");
  readDomain(parser, name, m_systemLifeTime, "systemlifetime");
  m_emissionMaxParticles = parser.getInt("emissionmaxparticles");
  readDomain(parser, name, m_emissionRate, "emissionrate");
  readDomain(parser, name, m_emissionStopTime, "emissionstoptime");
  readDomain(parser, name, m_emissionLifeTime, "emissionlifetime");
  readDomain(parser, name, m_emissionPosition, "emissionposition");
  // Optional and false when absent; particleupdatealways below has no such default.
  m_particleAlignedToUserNormal =
      parser.hasKey("particlealignedtousernormal") ? parser.getBoolean("particlealignedtousernormal") : false;
  readVectorOpt(parser, name, m_particleUserNormal, "particleusernormal", math::float3(0.f, 1.f, 0.f));
  readDomain(parser, name, m_particleLifeTime, "particlelifetime");
  readDomain(parser, name, m_particleStartVelocity, "particlestartvelocity");
  readDomain(parser, name, m_particleStartPosition, "particlestartposition");
  readDomain(parser, name, m_particleStartSize, "particlestartsize");
  readDomain(parser, name, m_particleEndSize, "particleendsize");
  readDomain(parser, name, m_particleStartAlpha, "particlestartalpha");
  readDomain(parser, name, m_particleEndAlpha, "particleendalpha");
  readDomain(parser, name, m_particleStartColor, "particlestartcolor");
  readDomain(parser, name, m_particleEndColor, "particleendcolor");
  readDomain(parser, name, m_particleSpriteElasticity, "particlespriteelasticity");
  readDomain(parser, name, m_particleSpriteRotation, "particlespriterotation");
  readDomain(parser, name, m_particleSpriteStartRotationSpeed, "particlespritestartrotationspeed");
  readDomain(parser, name, m_particleSpriteEndRotationSpeed, "particlespriteendrotationspeed");
  m_gravity = parser.getFloat("gravity");
  readVector(parser, name, m_wind, "wind");
  m_textureFrameRate = parser.getFloat("textureframerate");
  m_textureFrames = parser.getInt("textureframes");
  readEnum(parser, name, m_textureAnimation, "textureanimation", ANIMATION_WORDS, 3, ANIMATION_INVALID,
           "AnimationType");
  readEnum(parser, name, m_textureView, "textureview", VIEW_WORDS, 2, VIEW_INVALID, "ViewType");
  readKill(parser, name, m_emissionLimitKill, "emissionlimitkill");
  readKill(parser, name, m_systemLimitKill, "systemlimitkill");
  m_particleUpdateAlways = parser.getBoolean("particleupdatealways");
  // Both names may be empty; they are file names relative to the folders chosen in load.
  readString(parser, m_textureName, "texturename");
  readString(parser, m_shaderName, "shadername");
}

// Throws an IOException for the first broken rule: emission counts and kill types first, then the
// sprite combinations, then the texture frame settings.
void ParticleSystem::Description::check(const lang::String& fileName) const {
  typedef lang::Format F;
  const lang::String& f = fileName;

  if (m_systemMaxEmissions < 1 || m_systemMaxEmissions > MAX_PARTICLES)
    lang::throwError(io::IOException(F("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})",
                                       f, m_systemMaxEmissions, MAX_PARTICLES)));
  // The range leaves out KILL_INVALID, the value readEnum stores before it throws on an unknown
  // word.
  if (m_systemLimitKill < KILL_NONE || m_systemLimitKill >= KILL_INVALID)
    lang::throwError(io::IOException(F("Invalid value  in \"{0}\": systemLimitKill invalid", f)));
  if (m_emissionMaxParticles < 1 || m_emissionMaxParticles > MAX_PARTICLES)
    lang::throwError(io::IOException(F("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", f,
                                       m_emissionMaxParticles, MAX_PARTICLES)));
  // Both counts are at most MAX_PARTICLES here, so the product fits an int.
  const int particles = m_systemMaxEmissions * m_emissionMaxParticles;
  if (particles > MAX_PARTICLES)
    lang::throwError(io::IOException(
        F("Invalid value in \"{0}\": SystemMaxEmissions*MaxParticles={1,i} (out-of-range, max is {2,i})", f, particles,
          MAX_PARTICLES)));
  if (m_emissionLimitKill < KILL_NONE || m_emissionLimitKill >= KILL_INVALID)
    lang::throwError(io::IOException(F("Invalid value  in \"{0}\": emissionLimitKill invalid", f)));

  // Rotation counts as used when either the rotation or the start rotation speed is not CONSTANT
  // 0; the end rotation speed is not part of this test.
  const bool elasticity = !isZero(m_particleSpriteElasticity);
  const bool rotation = !isZero(m_particleSpriteRotation) || !isZero(m_particleSpriteStartRotationSpeed);
  if (elasticity && rotation)
    lang::throwError(io::IOException(
        F("Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive", f)));
  if (elasticity && m_particleAlignedToUserNormal)
    lang::throwError(io::IOException(
        F("Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive", f)));

  // Written as a negated range so that a NaN rate fails too.
  if (!(m_textureFrameRate >= 0.f && m_textureFrameRate <= 100.f))
    lang::throwError(
        io::IOException(F("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", f, m_textureFrameRate)));
  // Frames must form a square grid: 1, 4, 9 and 16 pass, while 8 fails since squareRoot(8) is 2
  // and 2 * 2 != 8.
  if (m_textureFrames < 1 || squareRoot(m_textureFrames) * squareRoot(m_textureFrames) != m_textureFrames)
    lang::throwError(
        io::IOException(F("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", f, m_textureFrames)));
  if (m_textureFrames > MAX_TEXTURE_FRAMES)
    lang::throwError(io::IOException(F("Invalid value in \"{0}\": TextureFrames={1,i} (out-of-range, max is {2,i})", f,
                                       m_textureFrames, MAX_TEXTURE_FRAMES)));
  if (m_textureAnimation < ANIMATION_LOOP || m_textureAnimation >= ANIMATION_INVALID)
    lang::throwError(io::IOException(F("Invalid value  in \"{0}\": textureAnimation invalid", f)));
  if (m_textureView < VIEW_CAMERAUP || m_textureView >= VIEW_INVALID)
    lang::throwError(io::IOException(F("Invalid value  in \"{0}\": particleView invalid", f)));
}

// ---------------------------------------------------------------------------------
// Particle system

ParticleSystem::Particle::Particle()
    : m_angle(0.f),
      m_elasticity(0.f),
      m_size(0.f),
      m_red(0.f),
      m_green(0.f),
      m_blue(0.f),
      m_alpha(0.f),
      m_frame(0) {}

// The class id is set before load; a load that throws leaves the constructor by that exception, so
// no half-loaded system is returned.
ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                               const lang::String& texturePath, const lang::String& shaderPath)
    : m_description(new Description),
      m_renderMarker(-lang::Float::MAX_VALUE),
      m_systemStopTime(0.f),
      m_systemLifeTime(0.f),
      m_userNormalBasis(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f) {
  setClassId(NODE_CLASSID_PARTICLESYSTEM);
  load(context, fileName, manager, texturePath, shaderPath);
}

// Shares the source's description but not its emissions: the copy starts empty, with its own
// random stop time and lifetime drawn by restart.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Visual(other),
      m_description(other.m_description),
      m_renderMarker(-lang::Float::MAX_VALUE),
      m_systemStopTime(0.f),
      m_systemLifeTime(0.f),
      m_userNormalBasis(other.m_userNormalBasis) {
  // Recomputes the shared description's frame size and table, which gives the values they already
  // hold, and reserves emission room for this copy.
  refreshCachedValues();
  restart();
}

ParticleSystem::~ParticleSystem() {}

Node* ParticleSystem::clone() const { return new ParticleSystem(*this); }

void ParticleSystem::load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                          const lang::String& texturePath, const lang::String& shaderPath) {
  // Everything is read and loaded into a new description, which replaces the old one
  // only when all of it succeeded: copies of this system keep sharing the old one.
  const io::PathName folder = io::PathName(fileName).parent();
  // An empty path means the folder of the description file, for textures and shaders alike.
  const lang::String textureFolder = texturePath.hasData() ? texturePath : lang::String(folder.m_path);
  const lang::String shaderFolder = shaderPath.hasData() ? shaderPath : lang::String(folder.m_path);

  lang::Ptr<Description> description(new Description);
  {
    // The inner scope closes the file before the checks and the resource lookups.
    io::FileInputStream in(fileName);
    description->read(&in);
  }
  // Checked before any resource is requested, so a bad description loads no texture or shader.
  description->check(fileName);

  // A null manager means the global default one, created for this context if there is none yet.
  if (!manager) manager = DefaultResourceManager::get(context);
  // Joined before either lookup, so that a path too long to join fails before anything
  // is loaded.
  const lang::String textureFile(io::PathName(textureFolder, description->m_textureName).m_path);
  const lang::String shaderFile(io::PathName(shaderFolder, description->m_shaderName).m_path);
  description->m_texture = manager->getTexture(textureFile);
  description->m_shader = manager->getShader(shaderFile, 0);
  // The texture is bound to the shader's BASEMAP slot; the shader is looked up with flags 0.
  description->m_shader->setTexture("BASEMAP", description->m_texture);

  // Reached only when every step above succeeded; the new description's caches are then rebuilt
  // and the system restarts.
  setName(fileName);
  m_description = description;
  m_primitive = nullptr;
  refreshCachedValues();
  restart();
}

// Draws fresh random stop and life times on each call, so two restarts of one system may differ;
// the emissions are emptied.
void ParticleSystem::restart() {
  const Description& d = *m_description;
  m_renderMarker = -lang::Float::MAX_VALUE;
  m_systemStopTime = d.m_systemStopTime.getRandomFloat();
  m_systemLifeTime = d.m_systemLifeTime.getRandomFloat();
  // The basis needs a unit z axis; a user normal of another length keeps its direction.
  m_userNormalBasis = math::float3x3::generateOrthonormalBasisFromZ(math::normalize0(d.m_particleUserNormal));
  m_emissions.resize(0);
}

// Example for the frame table: textureFrames 9 gives side 3, frameSize 1/3 and 18 floats; frame 5
// sits in column 2, row 1, at (2/3, 1/3).
void ParticleSystem::refreshCachedValues() {
  Description& d = *m_description;

  // Room for a full system; an unchecked description asks for none.
  const int emissions = d.m_systemMaxEmissions > 0 && d.m_systemMaxEmissions <= MAX_PARTICLES ? d.m_systemMaxEmissions : 0;
  // Counts out of range read as 0, and the particles per emission are capped so that emissions
  // times particles stays within MAX_PARTICLES.
  const int particles =
      d.m_emissionMaxParticles > 0 && d.m_emissionMaxParticles <= MAX_PARTICLES / (emissions > 0 ? emissions : 1)
          ? d.m_emissionMaxParticles
          : 0;
  m_emissions.resize(0);
  // Capacities only grow here: a later, smaller description keeps the larger reserve.
  if (m_emissions.capacity() < emissions) m_emissions.setNewCapacity(emissions);
  for (int i = 0; i < emissions; ++i) {
    lang::Array<Particle>& slot = m_emissions.data()[i].m_particles;
    if (slot.capacity() < particles) slot.setNewCapacity(particles);
  }

  // The texture is a square grid of frames, numbered row by row.
  const int frames = d.m_textureFrames > 1 && d.m_textureFrames <= MAX_TEXTURE_FRAMES ? d.m_textureFrames : 1;
  // A count of 1 or one out of range gives a single frame with frameSize 1; a non-square count
  // within range, such as 8, uses only side * side frames, here 4.
  const int side = squareRoot(frames);
  d.m_frameSize = 1.f / float(side);
  d.m_frameTable.resize(0);
  // Two floats per frame: the u and then the v offset of its cell.
  d.m_frameTable.resize(2 * side * side);
  for (int k = 0; k < side * side; ++k) {
    d.m_frameTable[2 * k] = float(k % side) * d.m_frameSize;
    d.m_frameTable[2 * k + 1] = float(k / side) * d.m_frameSize;
  }
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int priority) {
  // Only the pass whose priority equals the shader's handles this system; without a shader or
  // without emissions nothing happens.
  if (!m_description->m_shader || m_description->m_shader->priority() != priority) return;
  if (m_emissions.size() == 0) return;
  // The marker leaves its restart value of -MAX_VALUE only when a pass gets this far.
  m_renderMarker = 0.f;
  // No renderer of this system draws particles: the platforms that have one are not
  // among the contexts it creates.
  lang::Debug::printf("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
}

// Adds the description's shader, so every copy sharing the description reports the same one.
void ParticleSystem::getShaders(lang::Array<gr::Shader*>& shaders) { shaders.add(m_description->m_shader); }

// Leaves the bound as it is.
void ParticleSystem::computeBound() {}

}  // namespace hgr
