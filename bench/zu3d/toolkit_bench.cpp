// The 2D toolkit's hot paths: drawing a line of text with a bitmap font, drawing many
// sprites of one sheet, and loading one language of a large localisation file.
// Drawing goes to the tests' recording context with recording off (the image's draw
// only counts), so the figures are the toolkit's own cost: lookups, anchoring, UTF-16
// conversion, not the GL batcher's.
#include "support/ToolkitWriters.h"
#include "support/TempFolder.h"
#include "support/RecordingContext.h"

#include <game/BitmapFont.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace {

const int CALLS_PER_LOOP = 1000;

// The folder for the benchmark files, made on first use and removed with them at exit.
const std::string& folder() {
  static const zutest::TempFolder folder;
  return folder.path();
}

// Every printable ASCII character, 8 x 12 pixels with ascent 10, in a 16-column grid.
std::string asciiFont() {
  const std::string path = folder() + "/ascii.font";
  zutest::FontFile font;
  font.image = "ascii.png";
  font.tracking = 1;
  for (unsigned c = 32; c < 127; ++c)
    font.glyphs.push_back({c, int((c - 32) % 16) * 8, int((c - 32) / 16) * 12, 8, 12, 10});
  zutest::writeFont(path, font, zutest::solidImage(128, 72, 0xFFFFFFFF));
  return path;
}

void BM_DrawString40(benchmark::State& state) {
  zutest::RecordingContext context;
  context.keepDraws(false);
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, asciiFont().c_str());
  const lang::String text("The quick brown fox jumps over a lazy do");  // 40 characters
  const game::Anchor anchor(int(state.range(0)), int(state.range(1)));
  for (auto _ : state)
    for (int i = 0; i < CALLS_PER_LOOP; ++i) font->drawString(&context, text, 10.f, 20.f, anchor);
  benchmark::DoNotOptimize(context.drawCount());
  state.counters["per_call"] = benchmark::Counter(double(state.iterations()) * CALLS_PER_LOOP,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Top-left, and centred both ways (which measures the text before drawing it).
BENCHMARK(BM_DrawString40)->Args({game::Anchor::TOP, game::Anchor::LEFT})->Args({game::Anchor::VCENTER, game::Anchor::HCENTER});

void BM_StringWidth40(benchmark::State& state) {
  zutest::RecordingContext context;
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, asciiFont().c_str());
  const lang::String text("The quick brown fox jumps over a lazy do");
  int sum = 0;
  for (auto _ : state)
    for (int i = 0; i < CALLS_PER_LOOP; ++i) sum += font->getStringWidth(text, 0, 0x7fffffff);
  benchmark::DoNotOptimize(sum);
  state.counters["per_call"] = benchmark::Counter(double(state.iterations()) * CALLS_PER_LOOP,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StringWidth40);

const int SPRITES = 10000;

std::string spriteName(int i) { return "sprite" + std::to_string(i); }

std::string bigSheet() {
  const std::string path = folder() + "/big.sheet";
  zutest::SheetFile sheet;
  sheet.image = "big.png";
  for (int i = 0; i < SPRITES; ++i) sheet.sprites.push_back({spriteName(i), (i % 100) * 10, (i / 100) * 10, 10, 10, 5, 5});
  zutest::writeSheet(path, sheet, zutest::solidImage(1000, 1000, 0xFFFFFFFF));
  return path;
}

// All 10k sprites of one sheet, found by name each time (as the registry and scripts
// draw) or drawn from pointers already looked up.
void BM_DrawSprites10k(benchmark::State& state) {
  const bool byName = state.range(0) != 0;
  zutest::RecordingContext context;
  context.keepDraws(false);
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, bigSheet().c_str());
  std::vector<lang::String> names;
  std::vector<game::Sprite*> sprites;
  for (int i = 0; i < SPRITES; ++i) {
    names.push_back(spriteName(i).c_str());
    sprites.push_back(sheet->getSprite(names.back()));
  }
  const game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  for (auto _ : state) {
    if (byName)
      for (int i = 0; i < SPRITES; ++i) sheet->drawSprite(&context, names[size_t(i)], float(i % 320), float(i % 480), anchor);
    else
      for (int i = 0; i < SPRITES; ++i) sprites[size_t(i)]->draw(&context, float(i % 320), float(i % 480), anchor);
  }
  benchmark::DoNotOptimize(context.drawCount());
  state.counters["per_sprite"] = benchmark::Counter(double(state.iterations()) * SPRITES,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawSprites10k)->ArgName("byName")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 5000 identifiers in 10 languages, texts of 20 to 60 bytes.
std::string bigLocalisation() {
  static const std::string path = [] {
    const std::string p = folder() + "/big.loc";
    zutest::LocalisationFile file;
    for (int l = 0; l < 10; ++l) file.languages.push_back("l" + std::to_string(l) + "_LL");
    for (int i = 0; i < 5000; ++i) file.ids.push_back("menu.item." + std::to_string(i));
    file.texts.resize(10);
    for (int l = 0; l < 10; ++l)
      for (int i = 0; i < 5000; ++i)
        file.texts[size_t(l)].push_back("Text " + std::to_string(i) + " of language " + std::to_string(l) +
                                        std::string(size_t(i % 40), '.'));
    zutest::writeLocalisation(p, file);
    return p;
  }();
  return path;
}

// Creating the set and reading its codes, then one language (the last listed, so the
// offset table is used) or all ten.
void BM_LoadLocalisation(benchmark::State& state) {
  const bool all = state.range(0) != 0;
  const lang::String path(bigLocalisation().c_str());
  for (auto _ : state) {
    lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(path);
    set->loadLocaleCodes();
    benchmark::DoNotOptimize(set->loadTextGroup(all ? "ALL" : "l9_LL"));
  }
}
BENCHMARK(BM_LoadLocalisation)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
