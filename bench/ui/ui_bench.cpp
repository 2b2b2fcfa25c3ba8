// The interface on the headless GL screen (320x480 RGB565, Mesa's software rasteriser):
// laying out and drawing a 300-word label with the glyph atlas cold and warm; one frame
// of a page of 20 skinned rows, replayed and redrawn, against the game's own 2D drawing of
// 20 sprites. A frame is timed up to the finished picture (present waits for GL).

#include "BenchTheme.h"

#include <support/TempFolder.h>
#include <support/UiScreen.h>

#include <system/Session/VTServiceConfig.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Theming/VTTheming.h>

#include <gr/Image.h>
#include <platform/folders.h>
#include <platform/log.h>
#include <ui/Font.h>
#include <ui/Label.h>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

std::string words(int count) {
  static const char* const vocabulary[] = {"the", "player", "scored", "points", "in", "a", "challenge", "against",
                                           "friends", "and", "unlocked", "new", "achievements", "today", "while",
                                           "playing", "levels", "of", "Zarnok", "with", "birds"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += vocabulary[(i * 7 + i / 3) % 21];
  }
  return text;
}

lang::Ptr<ui::Label> bigLabel(zutest::UiScreen& screen) {
  lang::Ptr<ui::Label> label = new ui::Label(ui::Rect(10, 10, 300, 460));
  label->setNumberOfLines(0);
  label->setFont(ui::Font::systemFont(11));
  label->setTextColor(ui::Color::white());
  label->setText(words(300));
  screen.window().addSubview(label);
  return label;
}

void LabelCold(benchmark::State& state) {
  zutest::UiScreen screen;
  lang::Ptr<ui::Label> label = bigLabel(screen);
  for (auto _ : state) {
    state.PauseTiming();
    ui::Font::purgeCaches();  // no face, no glyph, no atlas texture
    label->setNeedsDisplay();
    state.ResumeTiming();
    screen.drawFrame();
  }
}
BENCHMARK(LabelCold)->Unit(benchmark::kMillisecond);

void LabelWarm(benchmark::State& state) {
  zutest::UiScreen screen;
  lang::Ptr<ui::Label> label = bigLabel(screen);
  screen.drawFrame();
  for (auto _ : state) {
    label->setNeedsDisplay();
    screen.drawFrame();
  }
}
BENCHMARK(LabelWarm)->Unit(benchmark::kMillisecond);

// A theme unpacked in a temporary documents folder: a row skin with a background picture,
// an icon, a name and a score.
struct RowPage {
  zutest::TempFolder folder;
  std::vector<lang::Ptr<VTSkinnedView>> rows;

  explicit RowPage(zutest::UiScreen& screen) {
    platform::setLogSink([](const std::string&) {});
    platform::setDocumentsPath(folder.path());
    const json skin = {
        {"items", json::array({json{{"id", "background"}, {"type", "image"}, {"x", 0}, {"y", 0}, {"w", 320}, {"h", 24},
                                    {"themesrc", "images/row.png"}},
                               json{{"id", "icon"}, {"type", "image"}, {"x", 4}, {"y", 2}, {"w", 20}, {"h", 20},
                                    {"themesrc", "images/icon.png"}},
                               json{{"id", "name"}, {"type", "onelinetext"}, {"x", 30}, {"y", 4}, {"w", 200}, {"h", 18},
                                    {"size", 13}, {"color", "textcolour"}},
                               json{{"id", "score"}, {"type", "onelinetext"}, {"x", 230}, {"y", 4}, {"w", 84}, {"h", 18},
                                    {"size", 13}, {"color", "FFFFFF"}, {"halign", "right"}}})}};
    benchtheme::unpackTheme(folder.path(), "bench", json{{"textcolour", "FFFFFF"}}, {{"row", skin}},
                            {{"images/row.png", benchtheme::solidPng(320, 24, 0xFF203050)},
                             {"images/icon.png", benchtheme::solidPng(20, 20, 0xFFE0C020)}});
    VTTheming::sharedInstance()->setCurrentTheme("bench");
    const json rowSkin = VTTheming::sharedInstance()->getSkinDescription("row");
    for (int i = 0; i < 20; ++i) {
      lang::Ptr<VTSkinnedView> row = new VTSkinnedView(
          json{{"name", "Player number " + std::to_string(i + 1)}, {"score", std::to_string(100000 - i * 1234)}},
          rowSkin, ui::Rect(0, float(24 * i), 320, 24), nullptr, false);
      screen.window().addSubview(row);
      rows.push_back(row);
    }
  }
  ~RowPage() {
    rows.clear();
    VTTheming::releaseSharedInstance();
    platform::setDocumentsPath(platform::documentsRoot());
    platform::setLogSink(nullptr);
  }
};

void SkinnedRowsFrame(benchmark::State& state) {
  zutest::UiScreen screen;
  RowPage page(screen);
  screen.drawFrame();  // drawn once: every later frame replays
  for (auto _ : state) screen.drawFrame();
}
BENCHMARK(SkinnedRowsFrame)->Unit(benchmark::kMicrosecond);

void SkinnedRowsRedrawnFrame(benchmark::State& state) {
  zutest::UiScreen screen;
  RowPage page(screen);
  screen.drawFrame();
  for (auto _ : state) {
    for (const auto& row : page.rows) row->setNeedsDisplay();
    screen.drawFrame();
  }
}
BENCHMARK(SkinnedRowsRedrawnFrame)->Unit(benchmark::kMicrosecond);

// The game's own path: 20 sprites of 320 x 24 and 20 of 20 x 20 from a sheet through
// gr::Image::draw, as many quads as the rows' pictures.
void GameSpritesFrame(benchmark::State& state) {
  zutest::UiScreen screen;
  gr::EGL_Context& c = screen.context();
  lang::Ptr<gr::Image> sheet(c.createImage(512, 64, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr));
  std::vector<std::uint32_t> pixels(512 * 64, 0xFF203050);
  sheet->blt(0, 0, pixels.data(), 512 * 4, 0, 512, 64, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr, gr::SurfaceFormat());
  for (auto _ : state) {
    c.clear(0xFF000000, true, false, false);
    for (int i = 0; i < 20; ++i) {
      sheet->draw(&c, 0.f, float(24 * i), 0, 0, 320, 24);
      sheet->draw(&c, 4.f, float(24 * i + 2), 0, 32, 20, 20);
    }
    c.present();
  }
}
BENCHMARK(GameSpritesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
