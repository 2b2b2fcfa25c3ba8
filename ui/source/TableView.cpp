// Table views: sections laid out from the data source, cells for the rows in view only
// with a reuse pool, floating section headers, and selection by tapping.

#include <ui/TableView.h>

#include <ui/Animation.h>
#include <ui/Label.h>

#include <platform/runloop.h>

#include <algorithm>
#include <cmath>

namespace ui {

// The row height used directly when the table has no delegate; reloadData takes it without asking
// anyone.
const float TableView::STANDARD_ROW_HEIGHT = 44.f;

namespace {

// An alpha of 0.9 lets rows that scroll under a floating header show through slightly.
const Color HEADER_COLOUR(0.64f, 0.69f, 0.73f, 0.9f);
const float HEADER_TEXT_INSET = 10.f;
const float HEADER_FONT_SIZE = 17.f;

// Heights come from pages the service sends: a height that is not a finite number of 0
// or more lays the row out as 0 high.
float sane(float h) { return std::isfinite(h) && h > 0.f ? h : 0.f; }

// Layout moves views into place at once, also from inside an animation block that
// changed the table's size (a page sliding in must not drag its rows behind it).
struct AnimationsOff {
  // The member initializer runs before the constructor body turns animations off. The destructor
  // restores the saved value, so nested blocks keep the outer setting.
  bool was = Animation::areAnimationsEnabled();
  AnimationsOff() { Animation::setAnimationsEnabled(false); }
  ~AnimationsOff() { Animation::setAnimationsEnabled(was); }
};

}  // namespace

// The default height is the table's own rowHeight, for delegates that do not size rows themselves.
float TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath&) {
  return tableView->rowHeight();
}

TableView::TableView(const Rect& frame) : ScrollView(frame) {}

// The destructor body runs before the base view's, so visible and pooled cells are let go while
// the table is still whole.
TableView::~TableView() {
  m_visible.clear();
  m_pool.clear();
}

void TableView::setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
void TableView::setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }

// The new height applies at the next reload, which setNeedsDisplay brings about through drawRect's
// layoutIfNeeded. Headers already built keep their old height until then.
void TableView::setSectionHeaderHeight(float height) {
  m_sectionHeaderHeight = sane(height);
  m_needsReload = true;
  setNeedsDisplay();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
  m_separatorStyle = style;
  // Only visible cells are changed here. Cells placed later get the style in layoutRows.
  for (auto& v : m_visible) v.second->setSeparator(style == SEPARATOR_SINGLE_LINE, m_separatorColor);
}

void TableView::setSeparatorColor(const Color& color) {
  m_separatorColor = color;
  for (auto& v : m_visible) v.second->setSeparator(m_separatorStyle == SEPARATOR_SINGLE_LINE, color);
}

// ---- Loading ----------------------------------------------------------------------------

void TableView::reloadData() {
  if (m_reloading) return;  // asked again from inside the data source: the reload under way serves
  // Holds the table so that it outlives a data source that lets it go during the calls below.
  lang::Ptr<TableView> self(this);
  m_reloading = true;
  // If the data source asks for a reload during the rebuild, this flag is set again, and
  // layoutRows then leaves the cells to that later reload.
  m_needsReload = false;
  // The pressed and selected paths refer to the old rows, so both are dropped.
  m_pressed.reset();
  m_selected.reset();
  // Every visible cell goes back to the pool except the one under a finger, which touchFinished
  // returns later.
  for (auto& v : m_visible)
    if (v.second != m_heldCell) enqueue(v.second);
  m_visible.clear();
  // A held cell stays, hidden, until its finger is lifted; it shows no row any more.
  if (m_heldCell && m_heldCell->superview() == this) m_heldCell->setHidden(true);
  m_heldKey = {-1, -1};
  for (Section& s : m_sections)
    if (s.header) s.header->removeFromSuperview();
  m_sections.clear();

  // A negative section count from the data source counts as 0, and with no data source the table
  // is empty.
  const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
  float y = 0.f;
  // Each section records its top, then its header if it has a title, then each row's top and
  // height, all in content coordinates. Example: a titled section with header height 22 and two
  // rows of 44 gets top 0, rowTops 22 and 66, and bottom 110; the next section starts at 110.
  for (int s = 0; s < sections; ++s) {
    Section section;
    section.top = y;
    const std::optional<std::string> title = m_dataSource->tableViewTitleForHeaderInSection(this, s);
    if (title) {
      section.headerHeight = m_sectionHeaderHeight;
      // The header takes the table's width at reload time; layoutHeaders sets the frame again on
      // every scroll.
      section.header = new View(Rect(0, y, bounds().size.width, section.headerHeight));
      section.header->setBackgroundColor(HEADER_COLOUR);
      section.header->setUserInteractionEnabled(false);
      lang::Ptr<Label> label = new Label(Rect(HEADER_TEXT_INSET, 0, std::max(0.f, bounds().size.width - 2 * HEADER_TEXT_INSET),
                                              section.headerHeight));
      label->setAutoresizingMask(FLEXIBLE_WIDTH | FLEXIBLE_HEIGHT);
      label->setFont(Font::boldSystemFont(HEADER_FONT_SIZE));
      label->setTextColor(Color::white());
      label->setText(*title);
      section.header->addSubview(label);
      // Placed below the scroll indicator so that the indicator stays on top.
      insertSubviewBelow(section.header, verticalScrollIndicator());
      y += section.headerHeight;
    }
    const int rows = std::max(0, m_dataSource->tableViewNumberOfRowsInSection(this, s));
    section.rowTops.reserve(size_t(rows));
    section.rowHeights.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
      // The delegate's height is used when there is a delegate, otherwise the standard height.
      // Either way, sane turns bad values into 0.
      const float h = sane(m_delegate ? m_delegate->tableViewHeightForRowAtIndexPath(this, IndexPath(s, r)) : STANDARD_ROW_HEIGHT);
      section.rowTops.push_back(y);
      section.rowHeights.push_back(h);
      y += h;
    }
    section.bottom = y;
    m_sections.push_back(std::move(section));
  }
  // The content height is the sum of all header and row heights, and the width follows the bounds.
  setContentSize(Size(bounds().size.width, y));
  // Reset before laying out, because layoutRows returns at once while m_reloading is set.
  m_reloading = false;
  layoutRows();
  layoutHeaders();
}

// Several calls before the task runs post several tasks, but the first reload clears
// m_needsReload, so the rest do nothing. A query or a draw in between reloads at once through
// layoutIfNeeded.
void TableView::reloadDataLater() {
  m_needsReload = true;
  setNeedsDisplay();
  // The task holds the table, so the table still exists when the task runs.
  lang::Ptr<TableView> self(this);
  platform::RunLoop::main().performLater([self]() {
    if (self->m_needsReload) self->reloadData();
  });
}

// Queries, drawRect and hitTest all go through here, so a pending reload happens before anything
// reads the layout.
void TableView::layoutIfNeeded() {
  if (m_needsReload) reloadData();
}

// ---- Cells ---------------------------------------------------------------------------

void TableView::enqueue(const lang::Ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) m_pool[cell->reuseIdentifier()].push_back(cell);
}

// Returns the most recently pooled cell for the identifier, reset by prepareForReuse. Returns null
// when the pool has none.
lang::Ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = m_pool.find(identifier);
  if (it == m_pool.end() || it->second.empty()) return nullptr;
  lang::Ptr<TableViewCell> cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

size_t TableView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& p : m_pool) n += p.second.size();
  return n;
}

lang::Ptr<TableViewCell> TableView::makeCell(const IndexPath& indexPath) {
  lang::Ptr<TableViewCell> cell = m_dataSource ? m_dataSource->tableViewCellForRowAtIndexPath(this, indexPath) : nullptr;
  // A cell that is missing, or already shows another row, would leave a hole or show one
  // cell in two places: an empty cell stands in.
  if (!cell || cell->superview() == this) cell = new TableViewCell("");
  return cell;
}

void TableView::layoutRows() {
  // Does nothing while a reload is pending or under way, since the section geometry it reads would
  // be stale or half built.
  if (m_needsReload || m_reloading) return;
  AnimationsOff off;
  lang::Ptr<TableView> self(this);  // a data source may let the table go while it is asked
  // The visible range is the bounds in content coordinates, so top is the scroll offset.
  const float top = bounds().origin.y, bottom = top + bounds().size.height, width = bounds().size.width;
  // First pass: a cell whose row no longer overlaps the range goes back to the pool. A row that
  // only touches the range at an edge counts as out.
  for (auto it = m_visible.begin(); it != m_visible.end();) {
    const Rect r = rectForRowAtIndexPath(IndexPath(it->first.first, it->first.second));
    if (r.maxY() > top && r.minY() < bottom) {
      ++it;
      continue;
    }
    if (it->second != m_heldCell) enqueue(it->second);  // a held cell stays where it is, out of sight
    it = m_visible.erase(it);
  }
  for (size_t s = 0; s < m_sections.size(); ++s) {
    // Sections lying wholly above or below the range are skipped.
    if (m_sections[s].bottom <= top || m_sections[s].top >= bottom) continue;
    // Copies: the data source may reload the table while it makes a cell.
    const std::vector<float> tops = m_sections[s].rowTops, heights = m_sections[s].rowHeights;
    // upper_bound finds the first row that starts after top, and the row before it is the one
    // containing top. Example: tops 0, 44 and 88 with top 50 give 2, stepped back to row 1, which
    // spans 44 to 88.
    size_t r = size_t(std::upper_bound(tops.begin(), tops.end(), top) - tops.begin());
    if (r > 0) --r;
    for (; r < tops.size() && tops[r] < bottom; ++r) {
      // Rows that end at or above top, such as zero-height rows, get no cell.
      if (!(tops[r] + heights[r] > top)) continue;
      const std::pair<int, int> key{int(s), int(r)};
      lang::Ptr<TableViewCell> cell;
      auto found = m_visible.find(key);
      if (found != m_visible.end()) {
        cell = found->second;
      } else if (m_heldCell && key == m_heldKey && m_heldCell->superview() == this) {
        cell = m_heldCell;  // back in sight: it still shows its row
        m_visible[key] = cell;
      } else {
        const IndexPath path{int(s), int(r)};
        cell = makeCell(path);
        if (m_needsReload || m_sections.size() <= s) return;  // the data source reloaded: that layout stands
        // A new cell takes its state from the stored selection and press, because pooled cells
        // come back with both cleared.
        cell->setSelected(m_selected && *m_selected == path, false);
        cell->setHighlighted(m_pressed && *m_pressed == path, false);
        cell->setSeparator(m_separatorStyle == SEPARATOR_SINGLE_LINE, m_separatorColor);
        insertSubviewAt(cell, 0);  // below the headers and the indicator
        m_visible[key] = cell;
      }
      // Every cell in range, old or new, is framed again so that a width change reaches it.
      cell->setFrame(Rect(0, tops[r], width, heights[r]));
    }
  }
}

// Each header stays at its section's top until the offset passes it, then follows the offset. It
// never goes below the section's bottom minus its own height, so the next section pushes it up.
// Example: for a section from 100 to 400 with a header of 22, offset 250 puts the header at 250
// and offset 390 puts it at 378.
void TableView::layoutHeaders() {
  AnimationsOff off;
  const float offset = bounds().origin.y, width = bounds().size.width;
  for (Section& s : m_sections) {
    if (!s.header) continue;
    float y = s.top;
    if (offset > y) y = std::max(s.top, std::min(offset, s.bottom - s.headerHeight));
    s.header->setFrame(Rect(0, y, width, s.headerHeight));
  }
}

// Scrolling changes the visible range, so cells are moved in or out and the headers are placed
// again.
void TableView::contentOffsetDidChange() {
  layoutRows();
  layoutHeaders();
}

// ---- Queries ---------------------------------------------------------------------------

int TableView::numberOfRowsInSection(int section) {
  layoutIfNeeded();
  // A section out of range reports 0 rows rather than failing.
  return section >= 0 && size_t(section) < m_sections.size() ? int(m_sections[size_t(section)].rowTops.size()) : 0;
}

// Unlike the other queries, this reads the sections as they stand, without running a pending
// reload.
bool TableView::exists(const IndexPath& p) const {
  return p.section >= 0 && size_t(p.section) < m_sections.size() && p.row >= 0 &&
         size_t(p.row) < m_sections[size_t(p.section)].rowTops.size();
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
  layoutIfNeeded();
  // A path outside the data gives an empty rect.
  if (!exists(indexPath)) return Rect();
  const Section& s = m_sections[size_t(indexPath.section)];
  return Rect(0, s.rowTops[size_t(indexPath.row)], bounds().size.width, s.rowHeights[size_t(indexPath.row)]);
}

// The order follows the map's keys: by section, then by row.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> paths;
  for (const auto& v : m_visible) paths.push_back(IndexPath(v.first.first, v.first.second));
  return paths;
}

// Only rows that have a cell on screen give one; other rows give null even if they exist.
TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  layoutIfNeeded();
  auto it = m_visible.find(std::make_pair(indexPath.section, indexPath.row));
  return it == m_visible.end() ? nullptr : it->second.ptr();
}

// A point on a header or outside every section gives no path. Within a section's rows, the answer
// is the last row starting at or above point.y, found by upper_bound.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  layoutIfNeeded();
  for (size_t s = 0; s < m_sections.size(); ++s) {
    const Section& section = m_sections[s];
    const float rowsTop = section.top + section.headerHeight;
    if (!(point.y >= rowsTop && point.y < section.bottom)) continue;
    size_t r = size_t(std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y) - section.rowTops.begin());
    if (r == 0) return std::nullopt;
    return IndexPath(int(s), int(r - 1));
  }
  return std::nullopt;
}

View* TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  return section >= 0 && size_t(section) < m_sections.size() ? m_sections[size_t(section)].header.ptr() : nullptr;
}

// ---- Selection and scrolling ------------------------------------------------------------------

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  // Only the selected row can be deselected; any other path does nothing.
  if (!m_selected || *m_selected != indexPath) return;
  m_selected.reset();
  if (TableViewCell* cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPathAtScrollPosition(const IndexPath& indexPath, ScrollPosition position,
                                                       bool animated) {
  // rectForRowAtIndexPath runs a pending reload first, so exists then checks the fresh data.
  const Rect r = rectForRowAtIndexPath(indexPath);
  if (!exists(indexPath)) return;
  const float h = bounds().size.height;
  switch (position) {
    case SCROLL_POSITION_TOP:
      setContentOffset(Point(0, r.minY()), animated);
      break;
    case SCROLL_POSITION_MIDDLE:
      // Example: a row from 200 to 244 in a view 400 high has its middle at 222, giving offset 22.
      setContentOffset(Point(0, r.midY() - h * 0.5f), animated);
      break;
    case SCROLL_POSITION_BOTTOM:
      setContentOffset(Point(0, r.maxY() - h), animated);
      break;
    // Any other position scrolls just far enough to show the row.
    default:
      scrollRectToVisible(r, animated);
      break;
  }
}

// Unhighlights the previously pressed cell when the press moves or ends, then highlights the new
// one. Rows off screen are skipped, and layoutRows highlights them when they come into view.
void TableView::setPressed(const std::optional<IndexPath>& indexPath) {
  if (m_pressed && (!indexPath || *indexPath != *m_pressed))
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_pressed)) cell->setHighlighted(false, false);
  m_pressed = indexPath;
  if (m_pressed)
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_pressed)) cell->setHighlighted(true, false);
}

// Highlights the row under the finger and holds its cell, so no reload or scroll hands that cell
// to another row while the finger is down. A cell still held from an earlier touch is let go
// first.
void TableView::touchDownAt(Point point) {
  const std::optional<IndexPath> path = indexPathForRowAtPoint(point);
  setPressed(path);
  touchFinished();
  if (!path) return;
  auto it = m_visible.find(std::make_pair(path->section, path->row));
  if (it == m_visible.end()) return;
  m_heldCell = it->second;
  m_heldKey = it->first;
}

// If the held cell is back in m_visible, it stays there. If it was left out of sight or hidden by
// a reload, it is shown again and pooled. A cell that is no longer a subview of the table is
// simply dropped.
void TableView::touchFinished() {
  lang::Ptr<TableViewCell> held = m_heldCell;
  m_heldCell = nullptr;
  m_heldKey = {-1, -1};
  if (!held) return;
  for (const auto& v : m_visible)
    if (v.second == held) return;
  if (held->superview() != this) return;
  held->setHidden(false);
  enqueue(held);
}

// A cancelled touch only clears the press; the selection and the delegate are left alone.
void TableView::touchAbandoned() { setPressed(std::nullopt); }

void TableView::tapAt(Point point) {
  lang::Ptr<TableView> self(this);  // the delegate may let the table go
  const std::optional<IndexPath> path = indexPathForRowAtPoint(point);
  // The press ends whether or not the tap hits a row.
  setPressed(std::nullopt);
  if (!path) return;
  // Only one row is selected at a time: the old one is cleared unless it is the tapped row.
  if (m_selected && *m_selected != *path)
    if (TableViewCell* old = cellForRowAtIndexPath(*m_selected)) old->setSelected(false, false);
  m_selected = path;
  if (TableViewCell* cell = cellForRowAtIndexPath(*path)) cell->setSelected(true, false);
  // Tapping the selected row again still tells the delegate.
  if (m_delegate) m_delegate->tableViewDidSelectRowAtIndexPath(this, *path);
}

// ---- View ------------------------------------------------------------------------------

void TableView::drawRect(Canvas&, const Rect&) { layoutIfNeeded(); }

// A pending reload runs before hit testing, so touches land on current cells.
View* TableView::hitTest(Point point) {
  layoutIfNeeded();
  return ScrollView::hitTest(point);
}

}  // namespace ui
