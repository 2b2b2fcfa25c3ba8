// Where the time of a game's frame goes, for the frame harness and the benchmarks that
// run whole frames: GameLua tells the clock where the parts of its update begin
// (GameLua::FrameObserver), wrappers of the drawing functions tell it where drawing
// begins and ends, and the caller books the rest.
#ifndef BENCH_SUPPORT_FRAMECLOCK_H
#define BENCH_SUPPORT_FRAMECLOCK_H

#include <GameLua.h>

#include <ctime>

namespace frameclock {

/// The parts of a frame: the world's steps and the particles' motion; the screen,
/// zoom, touches, poses, object states and rolling sounds; the script's update without
/// its drawing; the drawing functions the script calls; closing the scene, presenting
/// and waiting for GL; and the rest.
enum Part { PHYSICS, PUBLICATION, SCRIPT, DRAW, PRESENT, OTHER, PART_COUNT };
const char* const PART_NAMES[PART_COUNT] = {"physics", "publication", "script", "draw", "present", "other"};

inline double seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Books the wall time, and the process CPU time if asked for, of one frame to its
/// parts: every switch books the time since the last one to the part that was running.
/// The process CPU clock is a system call (a microsecond or more in a virtual machine)
/// where the monotonic clock is not, so a clock that reads it at every switch adds some
/// ten microseconds to every frame it times.
class FrameClock : public GameLua::FrameObserver {
 public:
  enum Clocks { WALL, WALL_AND_CPU };
  explicit FrameClock(Clocks clocks) : m_readCpu(clocks == WALL_AND_CPU) {}

  /// Starts a frame: every part at 0, the time running in OTHER.
  void begin() {
    for (int i = 0; i < PART_COUNT; ++i) m_wall[i] = m_cpu[i] = 0.0;
    m_done = false;
    m_part = OTHER;
    m_lastWall = seconds(CLOCK_MONOTONIC);
    if (m_readCpu) m_lastCpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
  }
  void switchTo(Part part) {
    const double wall = seconds(CLOCK_MONOTONIC);
    m_wall[m_part] += wall - m_lastWall;
    m_lastWall = wall;
    if (m_readCpu) {
      const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
      m_cpu[m_part] += cpu - m_lastCpu;
      m_lastCpu = cpu;
    }
    m_part = part;
  }
  void phaseBegins(GameLua::FramePhase phase) override {
    switch (phase) {
      case GameLua::PHASE_PUBLICATION: switchTo(PUBLICATION); break;
      case GameLua::PHASE_PHYSICS: switchTo(PHYSICS); break;
      case GameLua::PHASE_SCRIPT: switchTo(SCRIPT); break;
      case GameLua::PHASE_DONE:
        switchTo(PRESENT);
        m_done = true;
        break;
    }
  }
  /// The drawing functions' wrappers, registered as native functions of the game.
  int drawBegins(lua::LuaState*) {
    m_beforeDraw = m_part;
    switchTo(DRAW);
    return 0;
  }
  int drawEnds(lua::LuaState*) {
    switchTo(m_beforeDraw);
    return 0;
  }
  /// Whether the game's update ran to its end since begin (an exception ends it early,
  /// and the shell only reports it to the debug output).
  bool done() const { return m_done; }
  /// Seconds of the frame in the part.
  double wall(int part) const { return m_wall[part]; }
  /// Seconds of process CPU time in the part; 0 for a clock of WALL only.
  double cpu(int part) const { return m_cpu[part]; }

 private:
  bool m_readCpu;
  double m_wall[PART_COUNT] = {};
  double m_cpu[PART_COUNT] = {};
  Part m_part = OTHER;
  Part m_beforeDraw = SCRIPT;
  bool m_done = false;
  double m_lastWall = 0.0;
  double m_lastCpu = 0.0;
};

}  // namespace frameclock

#endif
