/*
 * A sprite is a rectangle of its sheet's image with a pivot, kept in 16-bit fields; drawing hands
 * the sprite back to its sheet.
 */
#include <game/Sprite.h>
#include <game/SpriteSheet.h>

namespace game {

// Each value is narrowed to 16 bits, so numbers outside -32768 to 32767 do not keep their value.
Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY)
    : m_sheet(sheet),
      m_x(static_cast<std::int16_t>(x)),
      m_y(static_cast<std::int16_t>(y)),
      m_width(static_cast<std::int16_t>(width)),
      m_height(static_cast<std::int16_t>(height)),
      m_pivotX(static_cast<std::int16_t>(pivotX)),
      m_pivotY(static_cast<std::int16_t>(pivotY)) {}

Sprite::~Sprite() {}

void Sprite::draw(gr::Context* context, float x, float y, Anchor anchor) const {
  m_sheet->drawSprite(context, this, x, y, anchor);
}

}  // namespace game
