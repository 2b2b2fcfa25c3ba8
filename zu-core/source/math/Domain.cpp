#include <math/Domain.h>

#include <math/RandomUtil.h>

#include <cstring>

namespace math {

namespace {

// Indexed by DomainType; the names are the words of the description files.
const char* const TYPE_NAMES[] = {"NONE", "CONSTANT", "RANGE", "POINT", "SPHERE", "LINE",
                                  "BOX", "CYLINDER", "DISK", "RECTANGLE", "TRIANGLE"};
// The number of m_params entries getRandomFloat3 reads per type; for example, SPHERE reads
// p[0]..p[4], a centre and two radii.
const int PARAMETER_COUNTS[] = {0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9};
const int TYPE_COUNT = sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]);

static_assert(TYPE_COUNT == Domain::UNKNOWN, "one name per type");
static_assert(sizeof(PARAMETER_COUNTS) / sizeof(PARAMETER_COUNTS[0]) == TYPE_COUNT,
              "one parameter count per type");

}  // namespace

Domain::Domain() : m_params(), m_type(NONE) {}

void Domain::setType(DomainType type) {
  m_type = type;
}

void Domain::setParameter(int index, float value) {
  // The type field follows the parameters: an unchecked index 9 would overwrite it.
  if (index < 0 || index >= MAX_PARAMETERS)
    return;
  m_params[index] = value;
}

int Domain::getParameterCount(DomainType type) {
  int t = type;
  // Out-of-range types, UNKNOWN included, read no parameters.
  return t >= 0 && t < TYPE_COUNT ? PARAMETER_COUNTS[t] : 0;
}

Domain::DomainType Domain::toDomainType(const char* name) {
  // A null name, or a word not matched exactly (strcmp is case-sensitive), gives UNKNOWN.
  if (name) {
    for (int i = 0; i < TYPE_COUNT; ++i) {
      if (std::strcmp(name, TYPE_NAMES[i]) == 0)
        return DomainType(i);
    }
  }
  return UNKNOWN;
}

float3 Domain::getRandomFloat3() const {
  const float* p = m_params;
  switch (m_type) {
    case CONSTANT:
      // CONSTANT and RANGE fill only x, which is what getRandomFloat returns; RANGE with p = {2,
      // 5} gives x in [2, 5).
      return float3(p[0], 0, 0);
    case RANGE:
      return float3(RandomUtil::getRandom(p[0], p[1]), 0, 0);
    case POINT:
      return float3(p[0], p[1], p[2]);
    case SPHERE:
      return float3(p[0], p[1], p[2]) + RandomUtil::getPointInSphere(p[3], p[4]);
    case LINE:
      return RandomUtil::getPointOnLine(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]));
    case BOX:
      return RandomUtil::getPointInBox(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]));
    case CYLINDER:
      return RandomUtil::getPointInCylinder(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]), p[6], p[7]);
    case DISK:
      return RandomUtil::getPointOnDisk(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]), p[6], p[7]);
    case RECTANGLE:
      return RandomUtil::getPointOnRectangle(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]),
                                             float3(p[6], p[7], p[8]));
    case TRIANGLE:
      return RandomUtil::getPointOnTriangle(float3(p[0], p[1], p[2]), float3(p[3], p[4], p[5]),
                                            float3(p[6], p[7], p[8]));
    default:
      return float3();
  }
}

float Domain::getRandomFloat() const {
  return getRandomFloat3().x;
}

}  // namespace math
