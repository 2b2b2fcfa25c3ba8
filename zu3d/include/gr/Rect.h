#ifndef GR_RECT_H
#define GR_RECT_H

namespace gr {

/// An integer rectangle {left, top, right, bottom}, in pixels. Its width is
/// right - left and its height bottom - top; nothing keeps them from being negative.
class Rect {
 public:
  /// {0, 0, 0, 0}.
  Rect();
  /// {0, 0, width, height}.
  Rect(int width, int height);
  Rect(int left, int top, int right, int bottom);

  int left() const { return m_left; }
  int top() const { return m_top; }
  int right() const { return m_right; }
  int bottom() const { return m_bottom; }
  int width() const { return m_right - m_left; }
  int height() const { return m_bottom - m_top; }

  void setLeft(int left) { m_left = left; }
  void setTop(int top) { m_top = top; }
  void setRight(int right) { m_right = right; }
  void setBottom(int bottom) { m_bottom = bottom; }

  /// True when all four edges are equal.
  bool operator==(const Rect& other) const;
  bool operator!=(const Rect& other) const { return !(*this == other); }

 private:
  int m_left;
  int m_top;
  int m_right;
  int m_bottom;
};

}  // namespace gr

#endif
