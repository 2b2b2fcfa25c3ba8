// zu-pack on a data folder of 10,000 small files, and the core's file bundle reading
// the index it writes (what the game does at start-up).
#include "support/TempFolder.h"

#include <tools/Pack.h>

#include <io/FileBundle.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>

namespace {

// Both benchmarks multiply their iterations by this for items processed, so it has to match the
// number of files dataFolder writes.
const int MEMBERS = 10000;

// levels/l<k>/<n>.lua and images/<n>.png of a few hundred bytes each, made once.
const zutest::TempFolder& dataFolder() {
  // Function-local statics: the folder is built on the first call and shared by both benchmarks
  // for the rest of the process.
  static zutest::TempFolder dir;
  static bool made = false;
  if (!made) {
    made = true;
    // Parents before children: /src must exist before /src/levels and /src/images, because mkdir
    // makes one folder level at a time.
    for (const char* folder : {"/src", "/src/levels", "/src/images"}) mkdir((dir.path() + folder).c_str(), 0755);
    for (int k = 0; k < 10; ++k) mkdir((dir.path() + "/src/levels/l" + std::to_string(k)).c_str(), 0755);
    for (int i = 0; i < MEMBERS; ++i) {
      // Odd i go under levels/l<i % 10>/ and even i under images/; for example, i = 7 gives
      // levels/l7/7.lua and i = 8 gives images/8.png. Only l1, l3, l5, l7 and l9 receive files,
      // and the even-numbered level folders stay empty.
      const std::string rel = i % 2 ? "levels/l" + std::to_string(i % 10) + "/" + std::to_string(i) + ".lua"
                                    : "images/" + std::to_string(i) + ".png";
      // Sizes run from 100 to 499 bytes: i = 7 gives 107 and i = 450 gives 150.
      zutest::writeFile(dir.path() + "/src/" + rel, zutest::pattern(size_t(100 + i % 400), i));
    }
  }
  return dir;
}

void PackTenThousandMembers(benchmark::State& state) {
  const zutest::TempFolder& dir = dataFolder();
  for (auto _ : state) {
    const std::vector<tools::PackedMember> members = tools::pack(dir / "src", dir / "out", tools::PackOptions());
    benchmark::DoNotOptimize(members.data());
  }
  state.SetItemsProcessed(state.iterations() * MEMBERS);
}
BENCHMARK(PackTenThousandMembers)->Unit(benchmark::kMillisecond);

void ReadTenThousandMemberIndex(benchmark::State& state) {
  const zutest::TempFolder& dir = dataFolder();
  // The pack runs once, outside the timed loop, so only the index parse is measured.
  tools::pack(dir / "src", dir / "index", tools::PackOptions());
  const lang::String index((dir / "index/bundleIndex.idx").c_str());
  const lang::String dataDir((dir / "index").c_str());
  for (auto _ : state) {
    // A new bundle on each iteration, so every parse starts from an empty bundle.
    io::FileBundle bundle;
    bundle.parseIndex(index, dataDir);
    benchmark::DoNotOptimize(&bundle);
  }
  state.SetItemsProcessed(state.iterations() * MEMBERS);
}
BENCHMARK(ReadTenThousandMemberIndex)->Unit(benchmark::kMillisecond);

}  // namespace
