// The physics scenes of the game's benchmarks: boxes of 1 by 1 world unit on a static
// ground, either dropped in rows into a settling pile or stacked into leaning towers
// that collapse. bench/love/physics builds the same boxes by the same rules.
#ifndef BENCH_GAME_SCENES_H
#define BENCH_GAME_SCENES_H

#include <vector>

namespace benchscenes {

struct Box {
  float x, y, width, height, density;  // centre and size in world units; 0 density: static
};

enum Scene { PILE, TOWER };

/// The ground (the first box, static, its top at y = 10) and count boxes above it:
///  - PILE: rows of 20 boxes, 1.3 apart, each row shifted and jittered, falling onto
///    each other;
///  - TOWER: towers of 25 boxes, 4 apart, each box 0.07 further right than the one
///    below.
inline std::vector<Box> sceneBoxes(Scene scene, int count) {
  std::vector<Box> boxes;
  boxes.push_back(Box{0.f, 10.5f, 400.f, 1.f, 0.f});
  for (int i = 0; i < count; ++i) {
    if (scene == PILE) {
      const int row = i / 20;
      const int column = i % 20;
      const float jitter = float((i * 37) % 11) * 0.04f;
      boxes.push_back(Box{float(column) * 1.15f - 11.f + float(row % 2) * 0.5f + jitter,
                          9.f - float(row) * 1.3f, 1.f, 1.f, 1.f});
    } else {
      const int tower = i / 25;
      const int level = i % 25;
      boxes.push_back(Box{float(tower) * 4.f - 40.f + float(level) * 0.07f, 9.5f - float(level) * 1.0f, 1.f, 1.f, 1.f});
    }
  }
  return boxes;
}

}  // namespace benchscenes

#endif
