// The frame harness (bench/frames, built with the benchmarks) over a minimal game whose
// script asks to quit at a chosen update: a quit on the last timed frame ends the run
// with its report, one before it is an error that names the frame.
#ifdef ZU_FRAMES_PROGRAM

#include "GameTestSupport.h"

#include "support/Commands.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace gamecore;

namespace {

class FrameHarnessTest : public ::testing::Test {
 protected:
  zutest::TempFolder dir;

  // Runs the harness over the data set in dir with the options; returns its exit code
  // and what it printed.
  int run(const std::string& options, std::string* output) {
    zutest::ScopedEnv content("ZU_CONTENT_KEY", CONTENT_KEY_HEX);
    zutest::ScopedEnv save("ZU_SAVE_KEY", SAVE_KEY_HEX);
    zutest::ScopedEnv audio("ALSOFT_DRIVERS", "null");
    return zutest::runCommand(std::string("timeout 120 ") + ZU_FRAMES_PROGRAM + " " + options +
                                  " --documents-dir=" + zutest::shellWord(dir.path() + "/docs") + " " +
                                  zutest::shellWord(dir.path()),
                              output);
  }
};

TEST_F(FrameHarnessTest, AQuitOnTheLastFrameEndsTheRunAndAnEarlierOneIsAnError) {
  // The launch runs update 1, so update 4 is the third frame after it.
  minimalGame(R"(
updates = 0
function onUpdate()
  updates = updates + 1
  if updates == 4 then requestExit() end
end
)")
      .write(dir.path() + "/data_iphone");
  const struct {
    const char* options;
    int code;
    const char* says;
  } cases[] = {
      {"--frames=3", 0, ", 3 frames of "},
      {"--warmup=1 --frames=2", 0, ", 2 frames of "},
      {"--frames=5", 1, "zu-frames: the game quit at frame 3 of 5"},
      {"--warmup=3 --frames=1", 1, "zu-frames: the game quit at frame 3 of 4"},
      // The folder options are spelt as the game's settings are.
      {"--documents=/tmp", 1, "zu-frames: unknown option --documents (see --help)"},
      {"--frames", 1, "zu-frames: --frames needs a value (see --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::string output;
    EXPECT_EQ(run(c.options, &output), c.code) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    if (c.code != 0) continue;
    // The report: start-up from the process's start, and per part the wall and CPU
    // mean before the median.
    EXPECT_NE(output.find("process start to the end of the first frame: "), std::string::npos) << output;
    EXPECT_NE(output.find("wall: mean  median    p95     max"), std::string::npos) << output;
    const std::size_t row = output.find("\nframe ");
    ASSERT_NE(row, std::string::npos) << output;
    char* end = nullptr;
    const double mean = std::strtod(output.c_str() + row + 7, &end);
    const double median = std::strtod(end, nullptr);
    EXPECT_GT(mean, 0.0) << output;
    EXPECT_GT(median, 0.0) << output;
  }
}

}  // namespace

#endif
