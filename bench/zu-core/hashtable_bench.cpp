// lang::Hashtable<lang::String, int> against std::unordered_map<std::string, int> on the
// same keys. Each pair has the same name with a "Lang" or "Std" prefix; the argument
// is the number of keys.

#include <lang/HashTable.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Resource-like names ("data_iphone/images/sprite_1234.png"), and as many absent ones.
// Each benchmark makes its own and lets them go when it ends, so that no benchmark
// runs with another's strings alive in the string pool.
struct Keys {
  // Parallel lists: index i of present and absent share a number, and the lang lists hold copies
  // of the std ones in the same order.
  std::vector<std::string> present, absent;
  std::vector<lang::String> langPresent, langAbsent;
};

Keys keys(int n) {
  Keys k;
  for (int i = 0; i < n; ++i) {
    // Key i uses i*7919 mod 1000003; i = 1 gives 7919 and i = 2 gives 15838. Since 1000003 is
    // prime and n is at most 100000, the numbers are distinct. Absent keys differ in folder and
    // extension, so none equals a present key.
    k.present.push_back("data_iphone/images/sprite_" + std::to_string(i * 7919 % 1000003) + ".png");
    k.absent.push_back("data_iphone/fonts/glyph_" + std::to_string(i * 7919 % 1000003) + ".fnt");
  }
  // The lang copies are made from c_str() only after both std lists are complete.
  for (const std::string& s : k.present) k.langPresent.push_back(s.c_str());
  for (const std::string& s : k.absent) k.langAbsent.push_back(s.c_str());
  return k;
}

void LangHashtableInsert(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  for (auto _ : state) {
    // The table is built inside the loop, so each iteration inserts into an empty table, and
    // building and destroying it are timed too.
    lang::Hashtable<lang::String, int> t;
    int i = 0;
    for (const lang::String& s : k.langPresent) t[s] = i++;
    benchmark::DoNotOptimize(t.size());
  }
  // Items are iterations times the key count from the argument.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdHashtableInsert(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  for (auto _ : state) {
    std::unordered_map<std::string, int> t;
    int i = 0;
    for (const std::string& s : k.present) t[s] = i++;
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LangHashtableHit(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  lang::Hashtable<lang::String, int> t;
  int i = 0;
  for (const lang::String& s : k.langPresent) t[s] = i++;
  // Lookups go through a const reference, so get() is called on a const table, unlike in
  // LangHashtableMissGet.
  const lang::Hashtable<lang::String, int>& ct = t;
  for (auto _ : state)
    for (const lang::String& s : k.langPresent) benchmark::DoNotOptimize(ct.get(s));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdHashtableHit(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  std::unordered_map<std::string, int> t;
  int i = 0;
  for (const std::string& s : k.present) t[s] = i++;
  for (auto _ : state)
    for (const std::string& s : k.present) benchmark::DoNotOptimize(t.find(s)->second);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LangHashtableMiss(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  lang::Hashtable<lang::String, int> t;
  int i = 0;
  for (const lang::String& s : k.langPresent) t[s] = i++;
  for (auto _ : state)
    for (const lang::String& s : k.langAbsent) benchmark::DoNotOptimize(t.containsKey(s));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A miss through get() also prepares the key's pair, as the table's lookups do.
void LangHashtableMissGet(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  lang::Hashtable<lang::String, int> t;
  int i = 0;
  for (const lang::String& s : k.langPresent) t[s] = i++;
  for (auto _ : state)
    for (const lang::String& s : k.langAbsent) benchmark::DoNotOptimize(t.get(s));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdHashtableMiss(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  std::unordered_map<std::string, int> t;
  int i = 0;
  for (const std::string& s : k.present) t[s] = i++;
  for (auto _ : state)
    for (const std::string& s : k.absent) benchmark::DoNotOptimize(t.find(s) == t.end());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LangHashtableIterate(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  lang::Hashtable<lang::String, int> t;
  int i = 0;
  for (const lang::String& s : k.langPresent) t[s] = i++;
  for (auto _ : state) {
    long sum = 0;
    // Visits every entry once; the values are 0 to n-1, so n = 1000 sums to 499500.
    lang::HashtableIterator<lang::String, int> it(t);
    while (it.next()) sum += it.value();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdHashtableIterate(benchmark::State& state) {
  const Keys k = keys(int(state.range(0)));
  std::unordered_map<std::string, int> t;
  int i = 0;
  for (const std::string& s : k.present) t[s] = i++;
  for (auto _ : state) {
    long sum = 0;
    for (const auto& kv : t) sum += kv.second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each comparison runs at 1000 and 100000 keys, and state.range(0) is that count.
BENCHMARK(LangHashtableInsert)->Arg(1000)->Arg(100000);
BENCHMARK(StdHashtableInsert)->Arg(1000)->Arg(100000);
BENCHMARK(LangHashtableHit)->Arg(1000)->Arg(100000);
BENCHMARK(StdHashtableHit)->Arg(1000)->Arg(100000);
BENCHMARK(LangHashtableMiss)->Arg(1000)->Arg(100000);
BENCHMARK(LangHashtableMissGet)->Arg(1000)->Arg(100000);
BENCHMARK(StdHashtableMiss)->Arg(1000)->Arg(100000);
BENCHMARK(LangHashtableIterate)->Arg(1000)->Arg(100000);
BENCHMARK(StdHashtableIterate)->Arg(1000)->Arg(100000);
