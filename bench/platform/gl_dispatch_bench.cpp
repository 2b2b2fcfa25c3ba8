// What a GL call costs through the dispatch table, bare and with a recorder wrapped in.
// glColor4f is cheap in the driver, so the differences are the table's and the
// recorder's own overhead.

#include <platform/gl.h>

#include <support/HeadlessGL.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<zutest::HeadlessGL> headless() {
  return std::make_unique<zutest::HeadlessGL>(zutest::ScreenConfig{64, 64, 16, false});
}

void BM_TableCall(benchmark::State& state) {
  auto screen = headless();
  for (auto _ : state) platform::gl.glColor4f(1, 0.5f, 0.25f, 1);
}
BENCHMARK(BM_TableCall);

void BM_RecordedCount(benchmark::State& state) {
  auto screen = headless();
  platform::GLRecorder recorder(platform::GLRecorder::Counts);
  for (auto _ : state) platform::gl.glColor4f(1, 0.5f, 0.25f, 1);
  benchmark::DoNotOptimize(recorder.total());
}
BENCHMARK(BM_RecordedCount);

void BM_RecordedCall(benchmark::State& state) {
  auto screen = headless();
  platform::GLRecorder recorder(platform::GLRecorder::Calls);
  long n = 0;
  for (auto _ : state) {
    platform::gl.glColor4f(1, 0.5f, 0.25f, 1);
    // Keeps the log's memory bounded; a test records far fewer calls than a benchmark.
    if (++n % 65536 == 0) recorder.clear();
  }
}
BENCHMARK(BM_RecordedCall);

}  // namespace
