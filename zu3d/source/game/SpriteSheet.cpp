#include <game/SpriteSheet.h>

#include "DataFile.h"

#include <gr/Context.h>
#include <io/DataInputStream.h>

namespace game {

namespace {

// A record's smallest size: an empty name's length and six 16-bit fields.
const int MIN_RECORD_BYTES = 2 + 6 * 2;

}  // namespace

SpriteSheet::SpriteSheet(gr::Context* context, const lang::String& path) {
  DataFile file(path);
  io::DataInputStream in(&file);

  const lang::String imageName = in.readUTF();
  m_image = context->createImage(file.siblingPath(imageName));

  // A negative count is refused as damage, like every other impossible number in the
  // toolkit's files, rather than read as "no sprites".
  const int count = file.checkCount(in.readShort(), MIN_RECORD_BYTES, "sprite");
  for (int i = 0; i < count; ++i) {
    const lang::String name = in.readUTF();
    const int x = in.readShort();
    const int y = in.readShort();
    const int width = in.readShort();
    const int height = in.readShort();
    const int pivotX = in.readShort();
    const int pivotY = in.readShort();
    createSprite(name, x, y, width, height, pivotX, pivotY);
  }
}

SpriteSheet::SpriteSheet(gr::Image* image) : m_image(image) {}

SpriteSheet::~SpriteSheet() {
  // Sprites before the image (the members would go in that order anyway; this keeps it
  // true should the fields ever be reordered).
  m_sprites.clear();
}

Sprite* SpriteSheet::getSprite(const lang::String& name) const { return m_sprites.get(name); }

Sprite* SpriteSheet::createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX,
                                  int pivotY) {
  lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
  m_sprites[name] = sprite;
  return sprite;
}

void SpriteSheet::drawSprite(gr::Context* context, const Sprite* sprite, float x, float y, Anchor anchor) const {
  // Integer offsets, subtracted from the float position; halves round toward minus
  // infinity (an arithmetic shift), so odd sizes put the extra pixel below and right.
  switch (anchor.m_vertical) {
    case Anchor::VCENTER: y -= float(sprite->getHeight() >> 1); break;
    case Anchor::BOTTOM: y -= float(sprite->getHeight()); break;
    case Anchor::VPIVOT: y -= float(sprite->getPivotY()); break;
    default: break;
  }
  switch (anchor.m_horizontal) {
    case Anchor::HCENTER: x -= float(sprite->getWidth() >> 1); break;
    case Anchor::RIGHT: x -= float(sprite->getWidth()); break;
    case Anchor::HPIVOT: x -= float(sprite->getPivotX()); break;
    default: break;
  }
  m_image->draw(context, x, y, sprite->getPositionInSheetX(), sprite->getPositionInSheetY(), sprite->getWidth(),
                sprite->getHeight());
}

bool SpriteSheet::drawSprite(gr::Context* context, const lang::String& name, float x, float y, Anchor anchor) const {
  const Sprite* sprite = m_sprites.get(name);
  if (!sprite) return false;
  drawSprite(context, sprite, x, y, anchor);
  return true;
}

}  // namespace game
