// The core's strings, messages and arrays against their standard-library counterparts
// on the same inputs. Each pair has the same name with a "Lang" or "Std" prefix.

#include <lang/Array.h>
#include <lang/Format.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Names, paths and messages of the lengths the engine passes around (8 to 72 bytes).
const std::vector<std::string>& texts() {
  // The list is built once, on the first call, and shared by every benchmark. Each entry is a path
  // with a number, then cut or padded to 8 + (i * 13) % 65 characters. For example, i = 4 gives
  // "data_iphone/images/sprite_31676", which is 31 characters, padded with 'e' up to 60.
  static const std::vector<std::string> t = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 64; ++i) {
      std::string s = "data_iphone/images/sprite_" + std::to_string(i * 7919);
      s.resize(8 + (i * 13) % 65, char('a' + i % 26));
      v.push_back(s);
    }
    return v;
  }();
  return t;
}

// The same 64 texts as lang::String, converted through c_str. The list is built outside the timed
// loops, so only the operation under test is measured.
std::vector<lang::String> langTexts() {
  std::vector<lang::String> v;
  for (const std::string& s : texts()) v.push_back(s.c_str());
  return v;
}

// Each iteration builds 64 strings from C strings, and items are counted per string so the result
// compares directly with the standard side.
void LangStringCreate(benchmark::State& state) {
  const auto& src = texts();
  for (auto _ : state)
    for (const std::string& s : src) {
      lang::String x(s.c_str());
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * src.size());
}

void StdStringCreate(benchmark::State& state) {
  const auto& src = texts();
  for (auto _ : state)
    for (const std::string& s : src) {
      std::string x(s.c_str());
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * src.size());
}

void LangStringCopy(benchmark::State& state) {
  // The source list is made before the loop, so the timing covers only the copy constructor and
  // the destructor of x.
  const auto src = langTexts();
  for (auto _ : state)
    for (const lang::String& s : src) {
      lang::String x(s);
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * src.size());
}

void StdStringCopy(benchmark::State& state) {
  const auto& src = texts();
  for (auto _ : state)
    for (const std::string& s : src) {
      std::string x(s);
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * src.size());
}

void LangStringConcat(benchmark::State& state) {
  const auto src = langTexts();
  for (auto _ : state)
    for (size_t i = 0; i + 1 < src.size(); ++i) {
      lang::String x = src[i] + src[i + 1];
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * (src.size() - 1));
}

void StdStringConcat(benchmark::State& state) {
  const auto& src = texts();
  for (auto _ : state)
    for (size_t i = 0; i + 1 < src.size(); ++i) {
      std::string x = src[i] + src[i + 1];
      benchmark::DoNotOptimize(x);
    }
  state.SetItemsProcessed(state.iterations() * (src.size() - 1));
}

void LangStringHash(benchmark::State& state) {
  const auto src = langTexts();
  for (auto _ : state)
    for (const lang::String& s : src) benchmark::DoNotOptimize(s.hashCode());
  state.SetItemsProcessed(state.iterations() * src.size());
}

void StdStringHash(benchmark::State& state) {
  const auto& src = texts();
  // The hasher is made once, so the loop times only the hashing of each of the 64 texts.
  const std::hash<std::string> hash;
  for (auto _ : state)
    for (const std::string& s : src) benchmark::DoNotOptimize(hash(s));
  state.SetItemsProcessed(state.iterations() * src.size());
}

// A message of about the given length: a template with a file name and a count, the
// way the streams and readers build theirs.
struct Message {
  std::string name;
  lang::String langName;
  // The message is sized by padding the name. fixed is the template with the name and numbers
  // removed, and it is 50 characters long; ten more are kept for the two five-digit numbers. For a
  // length of 100 the name becomes 40 characters: the 19-character prefix plus 21 'x'. The length
  // must be at least 60, because the subtraction is done in size_t.
  explicit Message(int length) {
    name = "data_iphone/levels/";
    const std::string fixed = "Failed to read  bytes from  at offset  (corrupted)";
    name.resize(length - fixed.size() - 5 - 5, 'x');  // two five-digit numbers
    langName = name.c_str();
  }
};

void LangFormat(benchmark::State& state) {
  const Message m(int(state.range(0)));
  const lang::String tmpl("Failed to read {1} bytes from {0} at offset {2} (corrupted)");
  char buf[1024];
  for (auto _ : state) {
    // The Format is built inside the loop, so both its construction and the formatting are timed.
    const lang::Format f(tmpl, m.langName, 65536, 12345);
    benchmark::DoNotOptimize(f.format(buf, sizeof(buf)));
  }
  // The counter is worked out once, outside the timed loop, from one more formatting of the same
  // message.
  state.counters["chars"] = double(lang::Format(tmpl, m.langName, 65536, 12345).format(buf, sizeof(buf)) - 1);
}

void StdFormat(benchmark::State& state) {
  const Message m(int(state.range(0)));
  char buf[1024];
  for (auto _ : state)
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof(buf), "Failed to read %g bytes from %s at offset %g (corrupted)",
                                           65536.0, m.name.c_str(), 12345.0));
  state.counters["chars"] = double(std::snprintf(buf, sizeof(buf), "Failed to read %g bytes from %s at offset %g (corrupted)",
                                                 65536.0, m.name.c_str(), 12345.0));
}

// Each iteration starts from an empty array, so all growth and copying up to a million elements is
// included.
void LangArrayAdd(benchmark::State& state) {
  for (auto _ : state) {
    lang::Array<int> a;
    for (int i = 0; i < 1000000; ++i) a.add(i);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void StdArrayAdd(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < 1000000; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace

BENCHMARK(LangStringCreate);
BENCHMARK(StdStringCreate);
BENCHMARK(LangStringCopy);
BENCHMARK(StdStringCopy);
BENCHMARK(LangStringConcat);
BENCHMARK(StdStringConcat);
BENCHMARK(LangStringHash);
BENCHMARK(StdStringHash);
// The arguments are the total message lengths, 100 and 600; both fit in the 1024-byte buffer.
BENCHMARK(LangFormat)->Arg(100)->Arg(600);
BENCHMARK(StdFormat)->Arg(100)->Arg(600);
BENCHMARK(LangArrayAdd);
BENCHMARK(StdArrayAdd);
