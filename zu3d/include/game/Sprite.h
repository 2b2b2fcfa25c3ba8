#ifndef GAME_SPRITE_H
#define GAME_SPRITE_H

#include <game/Anchor.h>
#include <lang/Object.h>

#include <cstdint>

namespace gr {
class Context;
}

namespace game {

class SpriteSheet;

/// A named rectangle of a sheet image with a pivot point. Immutable; all sizes are
/// pixels of the sheet image.
///
/// Sprites are made and owned by their game::SpriteSheet (createSprite, or loading a
/// sheet file); the sheet pointer is borrowed, so a sprite is used only while its
/// sheet holds it.
class Sprite : public lang::Object {
 public:
  /// The six numbers are stored truncated to 16 bits (sign-extended when read back).
  /// The pivot is measured from the rectangle's top-left corner.
  Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);
  ~Sprite() override;

  SpriteSheet* getSheet() const { return m_sheet; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  int getPivotX() const { return m_pivotX; }
  int getPivotY() const { return m_pivotY; }
  /// The rectangle's top-left corner in the sheet image.
  int getPositionInSheetX() const { return m_x; }
  int getPositionInSheetY() const { return m_y; }

  /// Draws the sprite at (x, y) with the anchor: game::SpriteSheet::drawSprite of its
  /// sheet.
  void draw(gr::Context* context, float x, float y, Anchor anchor) const;

 private:
  SpriteSheet* m_sheet;  // the sheet that holds this sprite; borrowed
  std::int16_t m_x;       // left edge in the sheet image
  std::int16_t m_y;       // top edge in the sheet image
  std::int16_t m_width;
  std::int16_t m_height;
  std::int16_t m_pivotX;  // from the left edge
  std::int16_t m_pivotY;  // from the top edge

  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;
};

}  // namespace game

#endif
