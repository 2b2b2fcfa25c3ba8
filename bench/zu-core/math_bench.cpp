// Matrix products and transforms, and random draws from each kind of domain.

#include <math/Domain.h>
#include <math/float.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The 3x3 part and the vector are both built from seed, and m30 is also set. This makes the two
// seeds give clearly different matrices with no zero entry in that slot.
math::float4x4 someMatrix(float seed) {
  math::float4x4 m(math::float3x3(math::float3(1, seed, 0.5f), seed), math::float3(seed, -1, 2));
  m.m30 = 0.01f * seed;
  return m;
}

void BM_Float4x4Multiply(benchmark::State& state) {
  math::float4x4 a = someMatrix(0.3f), b = someMatrix(1.7f);
  for (auto _ : state) {
    // Passing the inputs to DoNotOptimize on every iteration makes the compiler treat them as
    // possibly changed. Without it, the product could be computed once and moved out of the loop.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    math::float4x4 c = a * b;
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Float4x4Multiply);

void BM_Float4x4Transform(benchmark::State& state) {
  math::float4x4 m = someMatrix(0.3f);
  math::float4 v(1, 2, 3, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(v);
    math::float4 r = m.transform(v);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Float4x4Transform);

// Argument: the domain type, with the parameters of a typical particle description.
void BM_DomainGetRandomFloat3(benchmark::State& state) {
  // There are eleven names, indexed by the argument. DenseRange(0, 10) must stay within them for
  // SetLabel to read a valid entry.
  static const char* const names[] = {"NONE", "CONSTANT", "RANGE", "POINT", "SPHERE", "LINE",
                                      "BOX", "CYLINDER", "DISK", "RECTANGLE", "TRIANGLE"};
  const float params[9] = {1, -2, 0.5f, -3, 4, 2.5f, 2, 0.5f, -1};
  math::Domain d;
  d.setType(math::Domain::DomainType(state.range(0)));
  // Every domain type gets the same nine values, whatever number it reads.
  for (int i = 0; i < 9; ++i) d.setParameter(i, params[i]);
  // Seeding the C library generator with 1 makes any draws from std::rand start at the same point
  // in each run.
  std::srand(1);
  for (auto _ : state) {
    math::float3 p = d.getRandomFloat3();
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_DomainGetRandomFloat3)->DenseRange(0, 10);

}  // namespace
