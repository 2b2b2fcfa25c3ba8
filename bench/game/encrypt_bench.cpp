// The file cipher on the size of a large data script: decrypting (what every start-up
// and level load does) and encrypting (what a save does) 200 KB of Lua text.
#include <encrypt.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int TEXT_BYTES = 200 * 1024;

lang::Array<unsigned char> key() {
  lang::Array<unsigned char> k;
  for (int i = 0; i < 32; ++i) k.add((unsigned char)(i * 29 + 7));
  return k;
}

// Lua-looking text: a table of level entries.
lang::Array<unsigned char> script() {
  std::string text;
  for (int i = 0; int(text.size()) < TEXT_BYTES; ++i)
    text += "world[\"block" + std::to_string(i) + "\"] = { x = " + std::to_string(i * 3) +
            ", y = 12.5, angle = 0, name = \"wood\", definition = \"WOOD_BLOCK_1\" }\n";
  text.resize(TEXT_BYTES);
  lang::Array<unsigned char> a;
  a.resize(TEXT_BYTES);
  for (int i = 0; i < TEXT_BYTES; ++i) a[i] = (unsigned char)text[size_t(i)];
  return a;
}

void Decrypt200KB(benchmark::State& state) {
  const lang::Array<unsigned char> k = key();
  lang::Array<unsigned char> cipher, plain;
  encrypt(k, script(), cipher);
  for (auto _ : state) {
    if (!decrypt(k, cipher, plain)) state.SkipWithError("decrypt failed");
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(state.iterations() * cipher.size());
}
BENCHMARK(Decrypt200KB)->Unit(benchmark::kMicrosecond);

void Encrypt200KB(benchmark::State& state) {
  const lang::Array<unsigned char> k = key();
  const lang::Array<unsigned char> plain = script();
  lang::Array<unsigned char> cipher;
  for (auto _ : state) {
    encrypt(k, plain, cipher);
    benchmark::DoNotOptimize(cipher.data());
  }
  state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(Encrypt200KB)->Unit(benchmark::kMicrosecond);

}  // namespace
