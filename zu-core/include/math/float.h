#ifndef MATH_FLOAT_H
#define MATH_FLOAT_H

// The whole single-precision vector and matrix vocabulary in one include:
// float2, float3, float4, float3x3, float3x4 and float4x4.

#include <math/float2.h>
#include <math/float3.h>
#include <math/float3x3.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/float4x4.h>

#endif
