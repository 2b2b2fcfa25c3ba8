#include <math/float4.h>

#include <cstddef>
#include <type_traits>

namespace math {

// xyz() hands out a float3 view of a float4's storage; that needs both to be plain
// float sequences with x, y, z at the same offsets.
static_assert(std::is_standard_layout<float3>::value && std::is_standard_layout<float4>::value,
              "vectors must be standard-layout");
static_assert(sizeof(float3) == 3 * sizeof(float) && sizeof(float4) == 4 * sizeof(float),
              "vectors must hold their floats without padding");
static_assert(offsetof(float4, x) == offsetof(float3, x) && offsetof(float4, y) == offsetof(float3, y) &&
                  offsetof(float4, z) == offsetof(float3, z),
              "float4 must start with a float3's layout");

float4::float4(const float3& v, float w0) : x(v.x), y(v.y), z(v.z), w(w0) {}

}  // namespace math
