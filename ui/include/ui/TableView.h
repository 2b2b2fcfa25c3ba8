#ifndef UI_TABLEVIEW_H
#define UI_TABLEVIEW_H

#include <ui/Color.h>
#include <ui/IndexPath.h>
#include <ui/ScrollView.h>
#include <ui/TableViewCell.h>

#include <lang/Ptr.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;

/// What a table shows: its sections, their rows and header titles, and a cell per row.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView* tableView) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView* tableView, int section) = 0;
  /// The section's header title; none shows no header.
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView* tableView, int section) {
    return std::nullopt;
  }
  /// The cell of a row: one from dequeueReusableCellWithIdentifier, or a new one. A null
  /// cell is a broken contract; the table shows an empty cell in its place.
  virtual lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) = 0;
};

/// What a table asks and tells about its rows.
class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  /// The row's height in points; the table's rowHeight by default.
  virtual float tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath);
  /// The row was tapped and is now the selected row. The table may be reloaded or let go
  /// from here.
  virtual void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {}
};

/// A plain table: sections of rows one above the other, each section under a header of
/// its title when it has one (the header of the section at the top stays in view while
/// its rows scroll under it), in a scroll view.
///
/// Rows are laid out from the data source when the table is first shown or asked about
/// its rows, and again on reloadData. Only the rows in view have cells: a cell that
/// scrolls away goes to the reuse pool of its identifier, and the data source takes it
/// back for another row with dequeueReusableCellWithIdentifier.
///
/// A tap on a row highlights it while the finger is down, then selects it (the previous
/// selection goes) and tells the delegate; a drag takes the highlight away. The data
/// source and the delegate are borrowed: set them to null before they go. Main thread
/// only.
class TableView : public ScrollView {
 public:
  enum SeparatorStyle { SEPARATOR_NONE, SEPARATOR_SINGLE_LINE };
  enum ScrollPosition { SCROLL_POSITION_NONE, SCROLL_POSITION_TOP, SCROLL_POSITION_MIDDLE, SCROLL_POSITION_BOTTOM };

  /// The height of a row whose delegate gives none.
  static const float STANDARD_ROW_HEIGHT;

  explicit TableView(const Rect& frame);
  ~TableView() override;

  TableViewDataSource* dataSource() const { return m_dataSource; }
  void setDataSource(TableViewDataSource* dataSource);
  TableViewDelegate* delegate() const { return m_delegate; }
  void setDelegate(TableViewDelegate* delegate);

  /// The height of a row the delegate gives none for: STANDARD_ROW_HEIGHT.
  float rowHeight() const { return STANDARD_ROW_HEIGHT; }
  void setSectionHeaderHeight(float height);
  void setSeparatorStyle(SeparatorStyle style);
  void setSeparatorColor(const Color& color);

  /// Asks the data source for everything again now: every cell in view goes to the reuse
  /// pool, the selection goes, and the rows in view get their cells.
  void reloadData();
  /// reloadData in the next turn of the main run loop (the table is held until then).
  void reloadDataLater();
  /// Lays out the rows when the table has not done so since it was made or told to
  /// reload later. Drawing, touches and the queries below do this first.
  void layoutIfNeeded();

  /// A cell that went to the pool under identifier, prepared for reuse; null when the
  /// pool is empty (the data source then makes one).
  lang::Ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  int numberOfRowsInSection(int section);
  /// The row's rectangle in content coordinates; an empty rectangle for a row that does
  /// not exist.
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  /// The rows whose cells are in view, top to bottom.
  std::vector<IndexPath> indexPathsForVisibleRows();
  /// The cell of a row in view; null for a row out of view.
  TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath);
  /// The row under a point of content coordinates.
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  /// The header view of a section with a title, or null.
  View* headerViewForSection(int section);

  std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
  /// Takes the selection from the row (when it is the selected one).
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
  /// Scrolls so that the row shows: as little as needed (NONE), or with it at the top,
  /// the middle or the bottom of the view.
  void scrollToRowAtIndexPathAtScrollPosition(const IndexPath& indexPath, ScrollPosition position, bool animated);

  /// Cells kept for reuse, for tests.
  size_t reusableCellCount() const;

  void drawRect(Canvas& canvas, const Rect& rect) override;
  View* hitTest(Point point) override;

 protected:
  void contentOffsetDidChange() override;
  void touchDownAt(Point point) override;
  void touchAbandoned() override;
  void tapAt(Point point) override;
  void touchFinished() override;

 private:
  struct Section {
    float top = 0.f;            // the header's top, or the first row's without a header
    float headerHeight = 0.f;   // 0 without a title
    float bottom = 0.f;
    std::vector<float> rowTops;
    std::vector<float> rowHeights;
    lang::Ptr<View> header;     // with a title only
  };

  TableViewDataSource* m_dataSource = nullptr;  // borrowed
  TableViewDelegate* m_delegate = nullptr;      // borrowed
  float m_sectionHeaderHeight = 22.f;
  SeparatorStyle m_separatorStyle = SEPARATOR_SINGLE_LINE;
  Color m_separatorColor = Color(0.88f, 0.88f, 0.88f, 1.f);

  bool m_needsReload = true;
  bool m_reloading = false;
  std::vector<Section> m_sections;
  std::map<std::pair<int, int>, lang::Ptr<TableViewCell>> m_visible;  // (section, row)
  std::map<std::string, std::vector<lang::Ptr<TableViewCell>>> m_pool;
  std::optional<IndexPath> m_selected;
  std::optional<IndexPath> m_pressed;  // highlighted under a finger
  // The cell a finger came down on: the window hands that finger's events to a view in
  // it, which pass them on to the table through the cell, so the cell stays in the table
  // (out of sight, out of the pool) until the finger is lifted.
  lang::Ptr<TableViewCell> m_heldCell;
  std::pair<int, int> m_heldKey{-1, -1};

  bool exists(const IndexPath& indexPath) const;
  void layoutRows();
  void layoutHeaders();
  void enqueue(const lang::Ptr<TableViewCell>& cell);
  lang::Ptr<TableViewCell> makeCell(const IndexPath& indexPath);
  void setPressed(const std::optional<IndexPath>& indexPath);
};

}  // namespace ui

#endif
