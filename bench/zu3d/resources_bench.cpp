// The scripts' drawing through "res" against the same drawing called from C++ on the
// registry: sprites found by searching 20 sheets of 200 sprites (an empty sheet key),
// and a localised 40-character string. Both sides draw on the tests' recording context
// with recording off, so the difference is the script side: the Lua loop, the call
// into the bridge, the strict argument reads and the strings made from them.
#include "support/TempFolder.h"
#include "support/ToolkitWriters.h"
#include "support/RecordingContext.h"

#include <game/LuaResources.h>
#include <game/Resources.h>
#include <io/ByteArrayInputStream.h>
#include <lang/String.h>
#include <lua/LuaState.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const int CALLS_PER_LOOP = 1000;
const int SHEETS = 20;
const int SPRITES_PER_SHEET = 200;

// The data folder, made on first use and removed with its files at exit.
const std::string& folder() {
  static const zutest::TempFolder folder;
  static const bool written = [] {
    for (int s = 0; s < SHEETS; ++s) {
      zutest::SheetFile sheet;
      sheet.image = "sheet.png";
      for (int i = 0; i < SPRITES_PER_SHEET; ++i)
        sheet.sprites.push_back({"s" + std::to_string(s) + "_" + std::to_string(i), (i % 20) * 10, (i / 20) * 10, 10,
                                 10, 5, 5});
      zutest::writeSheet(folder.path() + "/sheet" + std::to_string(s) + ".sheet", sheet,
                         zutest::solidImage(200, 100, 0xFFFFFFFF));
    }
    zutest::FontFile font;
    font.image = "ascii.png";
    font.tracking = 1;
    for (unsigned c = 32; c < 127; ++c)
      font.glyphs.push_back({c, int((c - 32) % 16) * 8, int((c - 32) / 16) * 12, 8, 12, 10});
    zutest::writeFont(folder.path() + "/ascii.font", font, zutest::solidImage(128, 72, 0xFFFFFFFF));
    zutest::LocalisationFile texts;
    texts.languages = {"en_EN"};
    texts.ids = {"line"};
    texts.texts = {{"The quick brown fox jumps over a lazy do"}};  // 40 characters
    zutest::writeLocalisation(folder.path() + "/texts.loc", texts);
    return true;
  }();
  (void)written;
  return folder.path();
}

// The registry as the game sets it up, with "res" in the state's globals.
struct Setup {
  zutest::RecordingContext context;
  lua::LuaState state;
  game::LuaResources res{&state, &context};

  Setup() {
    context.keepDraws(false);
    res.setPath(folder().c_str());
    run("for s = 0, " + std::to_string(SHEETS - 1) + " do res.createSpriteSheet('sheet' .. s .. '.sheet') end\n"
        "res.createBitmapFont('ascii.font') res.useFont('ascii')\n"
        "res.createTextGroupSet('texts.loc') res.loadLocale('texts', 'en_EN')\n"
        // One sprite of each sheet, taken in turn.
        "names = {} for s = 0, " + std::to_string(SHEETS - 1) + " do names[s + 1] = 's' .. s .. '_123' end");
  }
  void run(const std::string& code) {
    io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
    state.compile(&in, in.available(), "bench", nullptr);
  }
  void scriptLoop(benchmark::State& bench, const std::string& body) {
    run("function loop() for i = 1, " + std::to_string(CALLS_PER_LOOP) + " do " + body + " end end");
    for (auto _ : bench) run("loop()");
    perCall(bench);
  }
  static void perCall(benchmark::State& bench) {
    bench.counters["per_call"] = benchmark::Counter(double(bench.iterations()) * CALLS_PER_LOOP,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
};

void BM_Script_DrawSprite_Search20Sheets(benchmark::State& bench) {
  Setup setup;
  setup.scriptLoop(bench, "res.drawSprite('', names[i % 20 + 1], 10, 20)");
  benchmark::DoNotOptimize(setup.context.drawCount());
}
BENCHMARK(BM_Script_DrawSprite_Search20Sheets);

void BM_Native_DrawSprite_Search20Sheets(benchmark::State& bench) {
  Setup setup;
  game::Resources* res = setup.res.getResources();
  std::vector<lang::String> names;
  for (int s = 0; s < SHEETS; ++s) names.push_back(("s" + std::to_string(s) + "_123").c_str());
  const lang::String noSheet;
  const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  for (auto _ : bench)
    for (int i = 1; i <= CALLS_PER_LOOP; ++i) res->drawSprite(noSheet, names[size_t(i % SHEETS)], 10.f, 20.f, pivot);
  Setup::perCall(bench);
  benchmark::DoNotOptimize(setup.context.drawCount());
}
BENCHMARK(BM_Native_DrawSprite_Search20Sheets);

void BM_Script_DrawString40(benchmark::State& bench) {
  Setup setup;
  setup.scriptLoop(bench, "res.drawString('texts', 'line', 10, 20)");
  benchmark::DoNotOptimize(setup.context.drawCount());
}
BENCHMARK(BM_Script_DrawString40);

void BM_Native_DrawString40(benchmark::State& bench) {
  Setup setup;
  game::Resources* res = setup.res.getResources();
  const lang::String set("texts"), id("line");
  const game::Anchor topLeft(game::Anchor::TOP, game::Anchor::LEFT);
  for (auto _ : bench)
    for (int i = 0; i < CALLS_PER_LOOP; ++i) res->drawString(set, id, 10.f, 20.f, topLeft);
  Setup::perCall(bench);
  benchmark::DoNotOptimize(setup.context.drawCount());
}
BENCHMARK(BM_Native_DrawString40);

}  // namespace
