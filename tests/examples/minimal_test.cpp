// The smallest game (examples/minimal) as a game maker runs it: its bundle folders, built
// by zu_data_folder, played headless by the program; the last frame shows the bodies of
// its level on the ground and its text. The guide quotes its main script whole.
#include "support/Commands.h"
#include "support/PngReader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Colour {
  int r, g, b;
};

// The colours the example paints with: its background, its font's white and its
// sprites (examples/minimal/art).
const Colour BACKGROUND = {40, 60, 90};
const Colour TEXT = {255, 255, 255};
const Colour GROUND = {60, 140, 60};
const Colour BOX = {230, 150, 50};
const Colour BALL = {220, 40, 60};

bool near(const std::uint8_t* p, Colour c) {
  return std::abs(p[0] - c.r) <= 12 && std::abs(p[1] - c.g) <= 12 && std::abs(p[2] - c.b) <= 12;
}

// How many pixels of the rows [top, bottom) have about colour c.
int pixelsOf(const framework::Screenshot& picture, Colour c, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < picture.width; ++x) count += near(&picture.rgba[size_t(y * picture.width + x) * 4], c);
  }
  return count;
}

TEST(MinimalExampleTest, RunsFromEitherBundleFolderAndShowsItsBodiesAndText) {
  for (const char* layout : {"loose", "bundled"}) {
    SCOPED_TRACE(layout);
    zutest::TempFolder dir;
    const std::string shot = dir / "shot.png";
    std::string output;
    const int code = zutest::runCommand(
        std::string("ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 timeout 120 ") + zutest::shellWord(ZU_GAME_PROGRAM) +
            " --platform=headless --frames=120 --data-dir=" + zutest::shellWord(std::string(ZU_MINIMAL_DIR) + "/" + layout) +
            " --documents-dir=" + zutest::shellWord(dir / "docs") + " --screenshot=" + zutest::shellWord(shot),
        &output);
    ASSERT_EQ(code, 0) << output;
    const framework::Screenshot picture = zutest::readPng(shot);
    ASSERT_EQ(picture.width, 480);
    ASSERT_EQ(picture.height, 320);
    const int all = picture.width * picture.height;
    // Mostly background; the text in the upper third; after two seconds the bodies
    // have fallen onto the ground, whose sprite lies across the bottom.
    EXPECT_GT(pixelsOf(picture, BACKGROUND, 0, 320), all / 2);
    EXPECT_GT(pixelsOf(picture, TEXT, 40, 100), 300);
    EXPECT_EQ(pixelsOf(picture, TEXT, 120, 320), 0);
    EXPECT_GT(pixelsOf(picture, GROUND, 280, 320), 480 * 10);
    EXPECT_GT(pixelsOf(picture, BOX, 180, 300), 4 * 100);
    EXPECT_GT(pixelsOf(picture, BALL, 180, 300), 150);
    EXPECT_EQ(pixelsOf(picture, BALL, 0, 150), 0);  // the ball no longer hangs where it began
  }
}

TEST(MinimalExampleTest, TheGuideShowsItsMainScriptAsItIs) {
  const std::string guide = zutest::readFile(std::string(ZU_SOURCE_DIR) + "/docs/writing-a-game.md");
  const std::string script = zutest::readFile(std::string(ZU_SOURCE_DIR) + "/examples/minimal/data/scripts/gamelogic.lua");
  const std::string intro = "`examples/minimal/data/scripts/gamelogic.lua`, whole:\n\n```lua\n";
  const size_t begin = guide.find(intro);
  ASSERT_NE(begin, std::string::npos) << "the guide no longer shows the example's main script";
  const size_t start = begin + intro.size();
  EXPECT_EQ(guide.substr(start, guide.find("```\n", start) - start), script);
}

}  // namespace
