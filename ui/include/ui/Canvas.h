#ifndef UI_CANVAS_H
#define UI_CANVAS_H

#include <ui/Color.h>
#include <ui/DisplayList.h>
#include <ui/Font.h>
#include <ui/Geometry.h>
#include <ui/Image.h>
#include <ui/TextLayout.h>

#include <string>
#include <vector>

namespace ui {

/// What a view draws with: fills, images scaled into rectangles and text, in the view's
/// coordinates, recorded into the view's display list (nothing reaches the screen until
/// the renderer replays the list). A state of translation, clip and fill colour is saved
/// and restored in pairs, as the platform's graphics contexts do.
class Canvas {
 public:
  /// Records into list, which it does not clear.
  explicit Canvas(DisplayList& list);
  /// Ends clips still open.
  ~Canvas();

  void save();
  /// Goes back to the state of the matching save; without one, nothing happens.
  void restore();
  /// Moves everything drawn later by (dx, dy).
  void translate(float dx, float dy);
  /// Clips everything drawn later to rect as well (until the matching restore).
  void clipToRect(const Rect& rect);
  void setFillColor(const Color& color) { m_state.fill = color; }

  void fillRect(const Rect& rect) { fillRect(rect, m_state.fill); }
  void fillRect(const Rect& rect, const Color& color);
  /// The whole image scaled into rect. A null image draws nothing.
  void drawImage(Image* image, const Rect& rect);

  /// The lines of a layout in the fill colour: line i has its top at rect's top plus i
  /// line heights and is aligned within rect's width. Only the lines whose whole height
  /// fits in rect's height are drawn, but always the first; with fitLines false, all of
  /// them. Returns how many lines were drawn.
  int drawLayout(const TextLayout& layout, const Rect& rect, TextAlignment alignment, bool fitLines = true);
  /// Text wrapped to rect's width, set from its top, as drawLayout draws it. Returns the
  /// size of the lines drawn (rect's width at most).
  Size drawText(const std::string& text, const Rect& rect, const Font& font, TextAlignment alignment);
  /// One line from point, within width: the font shrinks a point at a time, down to
  /// minSize, until the line fits; a line that still does not fit ends at its last whole
  /// word (or character) that does. The smaller text is centred on the line the full size
  /// would take. Returns the font used.
  Font drawTextAtPoint(const std::string& text, Point point, float width, const Font& font, float minSize);

  /// The largest font of font's face, from font's size down to minSize in steps of a
  /// point, in which text fits on one line of width; minSize's when none does.
  static Font fittingFont(const std::string& text, float width, const Font& font, float minSize);

 private:
  struct State {
    float dx = 0.f, dy = 0.f;
    Color fill = Color::black();
    int clips = 0;  // clips pushed since the save that made this state
  };

  DisplayList& m_list;
  State m_state;
  std::vector<State> m_saved;
};

}  // namespace ui

#endif
