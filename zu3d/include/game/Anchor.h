#ifndef GAME_ANCHOR_H
#define GAME_ANCHOR_H

namespace game {

/// Which point of a sprite, or of a line of text, lands on the coordinates given to a
/// draw call. A plain value: two integers, copied freely.
///
/// For sprites: TOP and BASELINE put the top edge at y, VCENTER the middle, BOTTOM the
/// bottom edge, VPIVOT the pivot; LEFT puts the left edge at x, HCENTER the middle,
/// RIGHT the right edge, HPIVOT the pivot. For text, BASELINE (and VPIVOT) put the
/// baseline at y (game::BitmapFont). Values outside the lists shift nothing.
class Anchor {
 public:
  enum Vertical { TOP = 0, VCENTER = 1, BOTTOM = 2, BASELINE = 3, VPIVOT = 4 };
  enum Horizontal { LEFT = 0, HCENTER = 1, RIGHT = 2, HPIVOT = 3 };

  /// There is no default anchor: every caller says which one it means.
  Anchor(int vertical, int horizontal) : m_vertical(vertical), m_horizontal(horizontal) {}

  /// Sets the one part that keyword names, leaving the other: "TOP", "VCENTER",
  /// "BOTTOM", "BASELINE", "VPIVOT" or "LEFT", "HCENTER", "RIGHT", "HPIVOT", compared
  /// exactly (case matters). Null or "" changes nothing. Any other text throws
  /// lang::Exception "Invalid anchor: {0}" and changes nothing.
  void fromString(const char* keyword);

  int m_vertical;    // a Vertical value
  int m_horizontal;  // a Horizontal value
};

}  // namespace game

#endif
