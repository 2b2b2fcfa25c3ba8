/*
 * Builds a table row view from three subviews stacked bottom to top: a blue selected background, a
 * clear content view, and a one-point separator along the bottom edge. All three resize with the
 * cell through their autoresizing masks. The selection style and the selected and highlighted
 * states all feed updateSelectedBackground, which alone shows or hides the background. The table
 * sets the separator and the state when it places a cell, and prepareForReuse clears the state
 * when the cell leaves the pool.
 */
#include <ui/TableViewCell.h>

namespace ui {

namespace {

const float DEFAULT_WIDTH = 320.f, DEFAULT_HEIGHT = 44.f;
const Color SELECTION_BLUE_COLOUR(0.02f, 0.47f, 0.93f, 1.f);

}  // namespace

TableViewCell::TableViewCell(const std::string& reuseIdentifier)
    : View(Rect(0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT)), m_reuseIdentifier(reuseIdentifier) {
  setOpaque(false);
  m_selectedBackground = new View(bounds());
  m_selectedBackground->setAutoresizingMask(FLEXIBLE_WIDTH | FLEXIBLE_HEIGHT);
  m_selectedBackground->setBackgroundColor(SELECTION_BLUE_COLOUR);
  m_selectedBackground->setHidden(true);
  m_selectedBackground->setUserInteractionEnabled(false);
  addSubview(m_selectedBackground);
  m_contentView = new View(bounds());
  m_contentView->setAutoresizingMask(FLEXIBLE_WIDTH | FLEXIBLE_HEIGHT);
  m_contentView->setOpaque(false);
  addSubview(m_contentView);
  // The flexible top margin keeps the line one point high at the bottom edge as the cell's height
  // changes.
  m_separator = new View(Rect(0, DEFAULT_HEIGHT - 1.f, DEFAULT_WIDTH, 1.f));
  m_separator->setAutoresizingMask(FLEXIBLE_WIDTH | FLEXIBLE_TOP_MARGIN);
  m_separator->setUserInteractionEnabled(false);
  m_separator->setHidden(true);
  addSubview(m_separator);
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
  m_selectionStyle = style;
  updateSelectedBackground();
}

// The animated flag is ignored, so the change shows at once.
void TableViewCell::setSelected(bool selected, bool) {
  m_selected = selected;
  updateSelectedBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  m_highlighted = highlighted;
  updateSelectedBackground();
}

void TableViewCell::prepareForReuse() {
  if (m_highlighted) setHighlighted(false, false);
  if (m_selected) setSelected(false, false);
}

void TableViewCell::updateSelectedBackground() {
  m_selectedBackground->setHidden(m_selectionStyle == SELECTION_NONE || !(m_selected || m_highlighted));
}

void TableViewCell::setSeparator(bool shown, const Color& color) {
  m_separator->setHidden(!shown);
  m_separator->setBackgroundColor(color);
  // Raised to the top on every call, so content added to the cell later does not cover it.
  bringSubviewToFront(m_separator);
}

}  // namespace ui
