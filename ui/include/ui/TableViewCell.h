#ifndef UI_TABLEVIEWCELL_H
#define UI_TABLEVIEWCELL_H

#include <ui/Color.h>
#include <ui/View.h>

#include <string>

namespace ui {

/// One row of a table view: a content view that fills it, where the row's views go, and
/// a separator line along its bottom edge (drawn over the content, in the table's
/// separator colour, when the table has separators). A cell with a reuse identifier is
/// kept by its table when its row scrolls away and handed out again for another row of
/// the same identifier.
///
/// Selection and highlight: the table highlights the touched row while the finger is
/// down and selects it when the finger lifts. With the blue selection style the cell
/// shows a blue background behind its content then; with none it shows nothing of its
/// own (subclasses show what they like by overriding setSelected and setHighlighted).
/// Main thread only.
class TableViewCell : public View {
 public:
  enum SelectionStyle { SELECTION_NONE, SELECTION_BLUE };

  /// A cell of 320 x 44 points (the table gives it its row's frame).
  explicit TableViewCell(const std::string& reuseIdentifier);

  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  /// Where the row's views go; it fills the cell and grows with it.
  View* contentView() const { return m_contentView; }

  void setSelectionStyle(SelectionStyle style);

  bool isSelected() const { return m_selected; }
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return m_highlighted; }
  virtual void setHighlighted(bool highlighted, bool animated);

  /// Called by the table before it hands the cell out again: selection and highlight go.
  virtual void prepareForReuse();

  /// The table's separator: shown in color, or hidden.
  void setSeparator(bool shown, const Color& color);

 private:
  std::string m_reuseIdentifier;
  lang::Ptr<View> m_selectedBackground;  // behind the content while selected (blue style)
  lang::Ptr<View> m_contentView;
  lang::Ptr<View> m_separator;
  SelectionStyle m_selectionStyle = SELECTION_BLUE;
  bool m_selected = false;
  bool m_highlighted = false;

  void updateSelectedBackground();
};

}  // namespace ui

#endif
