#ifndef GAME_SPRITESHEET_H
#define GAME_SPRITESHEET_H

#include <game/Anchor.h>
#include <game/Sprite.h>
#include <gr/Image.h>
#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {
class Context;
}

namespace game {

/// One image and the named sprites cut from it.
///
/// The sheet owns its sprites and shares its image. Pointers it hands out (sprites,
/// the image) are borrowed: valid while the sheet lives and, for a sprite, until
/// createSprite stores another sprite under its name. Destroying the sheet releases
/// the sprites first, then the image. Main thread only, like the context.
///
/// Sheet file, big-endian; a string is a signed 16-bit byte length and that many bytes
/// of UTF-8:
///   image name    string   relative to the sheet file's folder
///   count         int16
///   count times:  name string, x, y, width, height, pivotX, pivotY (int16 each)
/// Bytes after the last record are ignored; a repeated name keeps the later record.
class SpriteSheet : public lang::Object {
 public:
  /// Loads a sheet file. The whole file is read with one read and parsed from memory;
  /// the image is made with context->createImage from the sheet file's folder joined
  /// with the image name.
  ///
  /// Throws io::IOException "Failed to open {0}" when the file cannot be opened and
  /// "Unexpected end of file in {0}." when it ends inside a field or holds fewer bytes
  /// than its count of records needs; "Invalid UTF-8 data in {0}." for a negative
  /// string length; io::DataCorruptedException for a negative count or an image name
  /// that leaves the sheet's folder tree (an absolute name, or one with a ".."
  /// component). {0} is the path. What createImage throws passes through.
  SpriteSheet(gr::Context* context, const lang::String& path);
  /// An empty sheet around an existing image, which it shares; fill it with
  /// createSprite. image must not be null.
  explicit SpriteSheet(gr::Image* image);
  ~SpriteSheet() override;

  gr::Image* getImage() const { return m_image; }

  /// The sprite of that name, or null. Never adds the name.
  Sprite* getSprite(const lang::String& name) const;

  /// Makes a sprite of this sheet (rectangle and pivot in image pixels, truncated to
  /// 16 bits) and stores it under name, releasing a sprite stored there before.
  /// The sheet keeps the reference; the result is borrowed.
  Sprite* createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY);

  /// Draws the sprite, which must be one of this sheet's, with the anchored point at
  /// (x, y) in pixels of the context's orientation, under the context's current 2D
  /// render state (which this leaves as it is).
  void drawSprite(gr::Context* context, const Sprite* sprite, float x, float y, Anchor anchor) const;
  /// The same for the sprite of that name; false, drawing nothing, when the sheet has
  /// no sprite of that name.
  bool drawSprite(gr::Context* context, const lang::String& name, float x, float y, Anchor anchor) const;

 private:
  lang::Ptr<gr::Image> m_image;                                // the sheet image, shared
  lang::Hashtable<lang::String, lang::Ptr<Sprite> > m_sprites;  // by name; owned

  SpriteSheet(const SpriteSheet&) = delete;
  SpriteSheet& operator=(const SpriteSheet&) = delete;
};

}  // namespace game

#endif
