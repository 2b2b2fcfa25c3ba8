#ifndef UI_DISPLAYLIST_H
#define UI_DISPLAYLIST_H

#include <ui/Color.h>
#include <ui/Geometry.h>
#include <ui/Image.h>

#include <lang/Ptr.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

namespace detail {
struct AtlasPage;
}

/// What a view drew the last time it was asked to: fills, images and glyphs in the view's
/// own coordinates, and clip changes. Recorded by a Canvas, replayed by the Renderer every
/// frame. It keeps the images and atlas pages it names alive.
class DisplayList {
 public:
  enum Kind {
    FILL,      ///< rect in color
    IMAGE,     ///< image's src pixels scaled into rect
    GLYPHS,    ///< count quads from first, from page, in color
    CLIP,      ///< from here on, also clipped to rect
    UNCLIP     ///< the clip before the matching CLIP again
  };

  struct Command {
    Kind kind;
    Rect rect;
    Rect src;
    Color color;
    lang::Ptr<Image> image;
    std::shared_ptr<detail::AtlasPage> page;
    std::uint32_t first = 0, count = 0;
  };

  /// A glyph: where it goes and the page pixels it shows.
  struct Quad {
    Rect dst;
    float u0, v0, u1, v1;  // pixels of the page
  };

  void clear();
  bool empty() const { return m_commands.empty(); }

  void addFill(const Rect& rect, const Color& color);
  void addImage(Image* image, const Rect& dst, const Rect& src);
  /// Joins the previous glyph command when page and colour are the same.
  void addGlyph(const std::shared_ptr<detail::AtlasPage>& page, const Rect& dst, int srcX, int srcY, int w, int h,
                const Color& color);
  void pushClip(const Rect& rect);
  void popClip();

  const std::vector<Command>& commands() const { return m_commands; }
  const std::vector<Quad>& quads() const { return m_quads; }

 private:
  std::vector<Command> m_commands;
  std::vector<Quad> m_quads;
};

}  // namespace ui

#endif
