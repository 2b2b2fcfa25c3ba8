// zu-frames: the frame harness. Runs a game's bundle folder on the headless back end
// for a number of frames of a fixed time step and reports how long each part of a
// frame takes (see USAGE).
//
// The frame is the real one: the shell's AppController runs it, GameApp::update and
// GameLua::update do their work, and GameLua tells the harness where its parts begin
// (GameLua::FrameObserver). The drawing that the script asks for is timed by wrapping
// the game's and res's drawing functions in the scripts' tables, so a script that keeps
// those functions in locals of its own before the harness wraps them draws untimed (its
// drawing then counts as the script's). The frame loop's thread is stopped after
// launch and frames are run directly on the main thread, so no thread hand-over is
// timed.
#include "../support/FrameClock.h"
#include "../support/HeapCounter.h"

#include <GameApp.h>
#include <GameLua.h>

#include <framework/AppController.h>
#include <io/ByteArrayInputStream.h>
#include <io/CommandLine.h>
#include <io/Settings.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <platform/files.h>
#include <platform/folders.h>
#include <platform/gl.h>
#include <platform/headless.h>
#include <platform/heap.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const USAGE =
    "Usage: zu-frames [options] BUNDLE\n"
    "\n"
    "Runs the game whose bundle folder is BUNDLE (the folder that holds data_iphone/\n"
    "and the game's zu.settings) on the headless back end: launches it, runs one frame,\n"
    "starts the level, then runs the timed frames, the clock moving a fixed step\n"
    "before each. Prints the mean, the median, the 95th percentile and the largest wall\n"
    "and CPU time per frame of each part of the frame (frames that step the world and\n"
    "frames that do not take turns, so the mean is the figure to compare):\n"
    "  physics      the world's fixed steps (contacts and the damage model included)\n"
    "               and the particles' motion\n"
    "  publication  screen, zoom and touches; poses, object states, joints; rolling\n"
    "               sounds\n"
    "  script       the script's update, without the drawing it asks for\n"
    "  draw         the drawing functions the script calls (the game's draw*\n"
    "               functions and res.drawSprite, res.drawString): batching and GL\n"
    "               submission\n"
    "  present      closing the scene, presenting, and waiting until GL has drawn\n"
    "               the frame (glFinish)\n"
    "  other        the rest: the shell's step, input, the scene's start and clear\n"
    "and the whole frame; then the time from the process's start to the end of the\n"
    "first frame (wall time to within the system's clock tick, usually 10 ms) and the\n"
    "peak resident memory. CPU time is the process's (Mesa's rasteriser threads and the\n"
    "sound output's thread included). Last, the heap allocations per timed frame (mean\n"
    "calls and bytes): the program's own (the engine, Box2D and the C and C++ runtimes\n"
    "they call), the Lua interpreter's and the shared libraries' (Mesa, OpenAL); a\n"
    "build with AddressSanitizer or ThreadSanitizer does not count them.\n"
    "\n"
    "A quit request of the game on the last timed frame ends the run as planned; one on\n"
    "an earlier frame is an error.\n"
    "\n"
    "Options:\n"
    "  --level=NAME       the level: the main script's startLevel(NAME) when it has\n"
    "                     one, else the engine's loadLevel(NAME) (NAME relative to the\n"
    "                     data folder); none: the game as it starts\n"
    "  --frames=N         timed frames (default 300)\n"
    "  --warmup=N         frames run after the level starts, before the timed ones\n"
    "                     (default 0)\n"
    "  --step=SECONDS     the clock's step before each frame (default 0.0166667)\n"
    "  --documents-dir=PATH\n"
    "                     the documents folder (default: a new temporary folder,\n"
    "                     removed at the end)\n"
    "  --help             show this text\n"
    "\n"
    "The game's keys come from BUNDLE/zu.settings or the environment (ZU_CONTENT_KEY,\n"
    "ZU_SAVE_KEY), as for the game itself. Sound goes to OpenAL Soft's null output\n"
    "unless ALSOFT_DRIVERS says otherwise.\n";

using frameclock::FrameClock;
using frameclock::OTHER;
using frameclock::PART_COUNT;
using frameclock::PART_NAMES;
using frameclock::seconds;

struct Options {
  std::string bundle;
  std::string level;
  std::string documents;
  int frames = 300;
  int warmup = 0;
  double step = 1.0 / 60.0;
};

// Parses a decimal count: empty text, trailing characters (as in "12x"), overflow, values below
// least and values above ten million all throw, so the int casts at its callers cannot overflow.
long parseCount(const std::string& name, const std::string& value, long least) {
  char* end = nullptr;
  // strtol reports overflow only by setting errno, so a value left over from an earlier call must
  // be cleared first.
  errno = 0;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end || errno || n < least || n > 10000000)
    throw std::runtime_error("--" + name + " must be a whole number from " + std::to_string(least));
  return n;
}

// Turns the command line into Options, throwing runtime_error with a hint to --help on any bad
// input.
Options parseOptions(int argc, char** argv) {
  std::unique_ptr<io::CommandLine> line;
  try {
    line.reset(new io::CommandLine(argc, argv, {"level", "frames", "warmup", "step", "documents-dir"}, {"help"},
                                   io::CommandLine::JOINED_ONLY));
  } catch (const io::CommandLineError& e) {
    if (e.kind == io::CommandLineError::UNKNOWN_OPTION)
      throw std::runtime_error("unknown option " + e.option + " (see --help)");
    throw std::runtime_error(std::string(e.what()) + " (see --help)");
  }
  // --help is handled before the bundle checks, so it works without a bundle folder and ends the
  // process with status 0.
  if (line->has("help")) {
    std::fputs(USAGE, stdout);
    std::exit(0);
  }
  Options options;
  options.level = line->value("level");
  options.documents = line->value("documents-dir");
  // A least of 1 rejects --frames=0; the spread statistics below need at least one timed frame.
  if (line->has("frames")) options.frames = int(parseCount("frames", line->value("frames"), 1));
  if (line->has("warmup")) options.warmup = int(parseCount("warmup", line->value("warmup"), 0));
  if (line->has("step")) {
    const std::string value = line->value("step");
    char* end = nullptr;
    options.step = std::strtod(value.c_str(), &end);
    // The negated comparison also rejects NaN; "inf" fails the upper bound.
    if (value.empty() || *end || !(options.step > 0.0) || options.step > 1.0)
      throw std::runtime_error("--step must be seconds above 0, at most 1");
  }
  // Exactly one positional argument, the bundle folder, is accepted.
  if (line->positional().size() > 1) throw std::runtime_error("one bundle folder only (see --help)");
  if (line->positional().empty()) throw std::runtime_error("expected the bundle folder (see --help)");
  options.bundle = line->positional().front();
  return options;
}

// Mean, median, 95th percentile (nearest rank) and largest, in milliseconds.
struct Spread {
  double mean, median, p95, max;
};

// Takes its own copy to sort, then reads ranks from it; values must not be empty. With 10 values,
// the rank is ceil(9.5) = 10, so p95 is values[9], the largest; the median of an even count
// averages the two middle entries. Seconds in, milliseconds out.
Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  double sum = 0.0;
  for (double v : values) sum += v;
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  const std::size_t rank = std::size_t(std::ceil(0.95 * double(n)));
  return Spread{sum / double(n) * 1e3, median * 1e3, values[std::max<std::size_t>(rank, 1) - 1] * 1e3,
                values[n - 1] * 1e3};
}

// Seconds from the process's start to now on the boot-time clock, which the kernel
// also counts the start in (in clock ticks); negative when it cannot be read.
double secondsSinceProcessStart() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1.0;
  char line[1024];
  // Reads at most 1023 bytes so that there is room for the terminating zero written next.
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // The command's name, in parentheses, may hold spaces: the fields count from after it.
  const char* p = std::strrchr(line, ')');
  if (!p) return -1.0;
  // After it: the state (field 3) up to the start time (field 22).
  unsigned long long start = 0;
  // The closing parenthesis ends field 2, so each space after it starts the next field: in ") S 1
  // …" the first space begins field 3, the state. On reaching field 22 its number is read and the
  // loop stops.
  int field = 2;
  for (const char* c = p + 1; *c; ++c) {
    if (*c != ' ') continue;
    if (++field == 22) {
      start = std::strtoull(c + 1, nullptr, 10);
      break;
    }
  }
  // The start time is in clock ticks since boot: with a start of 12345 and 100 ticks per second,
  // the process started 123.45 s after boot, which is subtracted from the boot-time clock now.
  const long ticks = sysconf(_SC_CLK_TCK);
  // field stays below 22 when the line read was too short to reach it.
  if (field != 22 || ticks <= 0) return -1.0;
  return seconds(CLOCK_BOOTTIME) - double(start) / double(ticks);
}

// The harness's own hold on the game's interpreter and table.
class Harness {
 public:
  // Order matters: harnessState is registered and called first, so that grab stores the
  // interpreter that run() needs. The draw hooks must exist before the wrapping script looks them
  // up, and the frame observer is set last.
  explicit Harness(GameLua& game) : m_game(game) {
    game.registerLuaMethod("harnessState", this, &Harness::grab);
    game.call("harnessState");
    game.registerLuaMethod("harnessDrawBegins", &m_clock, &FrameClock::drawBegins);
    game.registerLuaMethod("harnessDrawEnds", &m_clock, &FrameClock::drawEnds);
    // wrap skips names that are not functions, so a game without some draw function or without res
    // still runs. The hooks are read into locals once, when the wrappers are made.
    run("local names = { 'drawGameNative', 'drawBackgroundNative', 'drawForegroundNative', 'drawParticlesNative',\n"
        "                'drawRect', 'drawTexturedRect', 'drawLine2D' }\n"
        "local function wrap(t, name)\n"
        "  local f = t[name]\n"
        "  if _G.type(f) ~= 'function' then return end\n"
        "  local begins, ends = harnessDrawBegins, harnessDrawEnds\n"
        "  t[name] = function(...) begins() f(...) ends() end\n"
        "end\n"
        "for _, name in _G.ipairs(names) do wrap(this, name) end\n"
        "if _G.res then wrap(_G.res, 'drawSprite') wrap(_G.res, 'drawString') end\n");
    game.setFrameObserver(&m_clock);
  }
  // Clears the observer so that GameLua keeps no pointer to this object's clock after it is gone.
  ~Harness() { m_game.setFrameObserver(nullptr); }

  // Hands the code to the interpreter caught by grab, under the chunk name "zu-frames", with the
  // game as the last argument; it must not be called before the constructor's harnessState call.
  void run(const std::string& code) {
    io::ByteArrayInputStream in(code.data(), int(code.size()));
    m_state->compile(&in, int(code.size()), lang::String("zu-frames"), &m_game);
  }
  // Escapes backslashes and single quotes for a single-quoted Lua literal, so the level it's
  // becomes 'it\'s'. rawget looks only in the table itself: a startLevel that is reachable only
  // through a metatable falls back to loadLevel.
  void startLevel(const std::string& level) {
    std::string quoted;
    for (char c : level) {
      if (c == '\\' || c == '\'') quoted += '\\';
      quoted += c;
    }
    run("if _G.type(_G.rawget(this, 'startLevel')) == 'function' then startLevel('" + quoted + "') else loadLevel('" +
        quoted + "') end");
  }
  FrameClock& clock() { return m_clock; }

 private:
  int grab(lua::LuaState* state) {
    m_state = state;
    return 0;
  }
  GameLua& m_game;
  lua::LuaState* m_state = nullptr;
  // The clock records both wall time and CPU time for each part of the frame.
  FrameClock m_clock{FrameClock::WALL_AND_CPU};
};

// Sets up the environment and folders, launches the game, runs the first frame, level start,
// warm-up and timed frames, prints the report, then tears everything down and returns the
// application's exit code.
int runHarness(const Options& options) {
  // An overwrite flag of 0 leaves any value the user has already set.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  // Fixes the rand sequence so runs are repeatable.
  std::srand(1);

  std::string documents = options.documents;
  std::string temporary;
  if (documents.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zu-frames-XXXXXX";
    // mkdtemp rewrites the XXXXXX in the buffer in place, so pattern holds the actual folder name
    // afterwards.
    if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    // Only a folder made here is recorded in temporary and removed at the end; a folder given with
    // --documents-dir is kept.
    documents = temporary = pattern;
  }
  std::string error;
  if (!platform::makeFolders(documents, error)) throw std::runtime_error(error);
  io::Settings::instance().loadFiles(options.bundle.c_str(), documents.c_str());
  platform::setBundlePath(options.bundle);
  platform::setDocumentsPath(documents);

  // The step goes to the application in whole microseconds: the default 1/60 s becomes 16667.
  const std::int64_t step = std::llround(options.step * 1e6);
  int code = 0;
  {
    // This scope ends the controller and the application before the settings are cleared and the
    // temporary folder is removed.
    AppController controller;
    platform::HeadlessApplication application;
    application.launch(controller);
    // With the update thread stopped, frames advance only when controller.update is called
    // directly below.
    controller.stopUpdate();
    GameApp* app = static_cast<GameApp*>(controller.app());
    if (!app) throw std::runtime_error("the game did not start");

    // The first frame is untimed; glFinish makes the start-up figure include GL finishing that
    // frame.
    application.advanceTimeMicros(step);
    controller.update();
    platform::gl.glFinish();
    const double firstWall = secondsSinceProcessStart();
    const double firstCpu = seconds(CLOCK_PROCESS_CPUTIME_ID);

    // Lets go of the game before the application ends it.
    std::unique_ptr<Harness> harness(new Harness(*app->getGameLua()));
    if (!options.level.empty()) harness->startLevel(options.level);
    FrameClock& clock = harness->clock();
    // Frames are numbered from 1 across warm-up and timed frames: with 10 warm-up frames and 300
    // timed ones, the timed frames are 11 to 310, and 310 may quit.
    const int lastFrame = options.warmup + options.frames;
    // One frame: the clock starts, the time advances, the shell runs the frame, and GL is drained
    // before the clock moves to OTHER. A frame for which the clock is not done aborts the whole
    // run.
    auto frame = [&](int number) {
      clock.begin();
      application.advanceTimeMicros(step);
      controller.update();
      platform::gl.glFinish();
      clock.switchTo(OTHER);
      // The game may end the run itself, with its last frame.
      if (application.terminationRequested() && number != lastFrame)
        throw std::runtime_error("the game quit at frame " + std::to_string(number) + " of " +
                                 std::to_string(lastFrame));
      if (!clock.done())
        throw std::runtime_error("frame " + std::to_string(number) + " ended early (an exception from the game)");
    };
    for (int i = 0; i < options.warmup; ++i) frame(i + 1);

    // One vector per part, plus an extra one at index PART_COUNT for the frame total.
    std::vector<double> wall[PART_COUNT + 1];
    std::vector<double> cpu[PART_COUNT + 1];
    // Room for every frame first: the harness allocates nothing while it counts.
    for (int p = 0; p <= PART_COUNT; ++p) {
      wall[p].reserve(std::size_t(options.frames));
      cpu[p].reserve(std::size_t(options.frames));
    }
    // Taken after the reserves, so that the heap counts cover only the timed frames.
    const heapcount::Totals heapBefore = heapcount::totals();
    for (int i = 0; i < options.frames; ++i) {
      frame(options.warmup + i + 1);
      double wallSum = 0.0;
      double cpuSum = 0.0;
      for (int p = 0; p < PART_COUNT; ++p) {
        wall[p].push_back(clock.wall(p));
        cpu[p].push_back(clock.cpu(p));
        wallSum += clock.wall(p);
        cpuSum += clock.cpu(p);
      }
      // The frame total is the sum of the parts' times, not a separate measurement.
      wall[PART_COUNT].push_back(wallSum);
      cpu[PART_COUNT].push_back(cpuSum);
    }

    const heapcount::Totals heap = heapcount::since(heapBefore, heapcount::totals());
    rusage usage;
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024 to print megabytes.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("zu-frames: %s, level %s, %d frames of %.3f ms (after %d warm-up frames)\n", options.bundle.c_str(),
                options.level.empty() ? "(none)" : options.level.c_str(), options.frames, options.step * 1e3,
                options.warmup);
    // A negative value means /proc could not be read, so only the CPU time is printed.
    if (firstWall >= 0.0) {
      std::printf("process start to the end of the first frame: %.0f ms wall, %.1f ms CPU\n", firstWall * 1e3,
                  firstCpu * 1e3);
    } else {
      std::printf("process start to the end of the first frame: %.1f ms CPU (wall time unknown)\n", firstCpu * 1e3);
    }
    std::printf("peak resident memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("%-12s %36s   %36s\n", "ms per frame", "wall: mean  median    p95     max",
                "CPU: mean  median    p95     max");
    for (int p = 0; p <= PART_COUNT; ++p) {
      const Spread w = spread(wall[p]);
      const Spread c = spread(cpu[p]);
      std::printf("%-12s %12.3f %7.3f %7.3f %7.3f   %11.3f %7.3f %7.3f %7.3f\n",
                  p == PART_COUNT ? "frame" : PART_NAMES[p], w.mean, w.median, w.p95, w.max, c.mean, c.median, c.p95,
                  c.max);
    }
    if (heapcount::counting()) {
      const double n = double(options.frames);
      std::printf("heap per frame: program %.1f allocations, %.1f KB; Lua %.1f allocations, %.1f KB; "
                  "libraries %.1f allocations, %.1f KB\n",
                  double(heap.programCalls) / n, double(heap.programBytes) / n / 1024.0, double(heap.luaCalls) / n,
                  double(heap.luaBytes) / n / 1024.0, double(heap.libraryCalls) / n,
                  double(heap.libraryBytes) / n / 1024.0);
    } else {
      std::printf("heap per frame: not counted in this build\n");
    }
    // The harness goes before finish, so the observer is cleared while GameLua still exists.
    harness.reset();
    code = application.finish();
  }
  io::Settings::instance().clear();
  if (!temporary.empty()) std::filesystem::remove_all(temporary);
  return code;
}

}  // namespace

// Reports errors of either exception family on stderr and returns 1; success returns the game's
// own exit code.
int main(int argc, char** argv) {
  // The game's program sets the same policy at its start (zu3d/main).
  platform::useFrameHeapPolicy();
  try {
    return runHarness(parseOptions(argc, argv));
  } catch (const lang::Exception& e) {
    const lang::String message = e.getMessage().format();
    // The message is printed by its length.
    std::fprintf(stderr, "zu-frames: %.*s\n", int(message.length()), message.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zu-frames: %s\n", e.what());
  }
  return 1;
}
