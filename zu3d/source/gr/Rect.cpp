/*
 * Integer rectangle kept as four edges; equality needs all four edges to match exactly.
 */
#include <gr/Rect.h>

namespace gr {

Rect::Rect() : m_left(0), m_top(0), m_right(0), m_bottom(0) {}

// Starts at the origin, so width and height become the right and bottom edges.
Rect::Rect(int width, int height) : m_left(0), m_top(0), m_right(width), m_bottom(height) {}

Rect::Rect(int left, int top, int right, int bottom) : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

bool Rect::operator==(const Rect& other) const {
  return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right && m_bottom == other.m_bottom;
}

}  // namespace gr
