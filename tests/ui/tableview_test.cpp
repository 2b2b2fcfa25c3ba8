// Table views on the headless screen: rows laid out with their heights and only the rows
// in view holding cells, reuse while dragging, drags held at the ends and clipped to the
// table, headers, taps that highlight and select, separators, the scroll indicator, and
// scrolling to a row. Then the picture chooser over a folder of pictures.

#include <support/TempFolder.h>
#include <support/UiScreen.h>

#include <io/Settings.h>
#include <ui/ImagePickerController.h>
#include <ui/Label.h>
#include <ui/TableView.h>
#include <ui/TableViewController.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using ui::IndexPath;
using ui::Point;
using ui::Rect;
using ui::TableView;
using ui::TableViewCell;

// Colours are ARGB words with alpha in the top byte; BLACK is what the screen shows where nothing
// was drawn, as the clipping check relies on.
const std::uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

// Rows alternate red and green; row heights and section titles are the test's.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  // One entry per section holding its row count: by default one section of 200 rows.
  std::vector<int> rows{200};
  std::vector<std::string> titles;  // "" for a section without a header
  // Keyed by (section, row); a row without an entry takes the table's own rowHeight, 44 in these
  // tests.
  std::map<std::pair<int, int>, float> heights;
  // Counts only cells constructed, not ones taken from the pool, so the reuse test can bound it.
  int made = 0;
  std::vector<IndexPath> selected;
  // Every cell handed out, in order, with the path it was asked for.
  std::vector<std::pair<IndexPath, TableViewCell*>> served;

  int numberOfSectionsInTableView(TableView*) override { return int(rows.size()); }
  int tableViewNumberOfRowsInSection(TableView*, int s) override { return rows[size_t(s)]; }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int s) override {
    if (size_t(s) >= titles.size() || titles[size_t(s)].empty()) return std::nullopt;
    return titles[size_t(s)];
  }
  // The pool is tried first and a cell made only when it is empty; the tag encodes the row so a
  // reused cell can be checked, e.g. section 1 row 7 gives 1007, which stays unambiguous while a
  // section has fewer than 1000 rows.
  lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& p) override {
    lang::Ptr<TableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = new TableViewCell("row");
      ++made;
    }
    cell->contentView()->setBackgroundColor(ui::Color::fromARGB(p.row % 2 ? GREEN : RED));
    cell->setTag(p.section * 1000 + p.row);
    served.push_back({p, cell});
    return cell;
  }
  // A negative height set by a test is passed straight through, so the table's own handling of it
  // is what gets checked.
  float tableViewHeightForRowAtIndexPath(TableView* table, const IndexPath& p) override {
    auto it = heights.find({p.section, p.row});
    return it == heights.end() ? table->rowHeight() : it->second;
  }
  void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& p) override { selected.push_back(p); }
};

// The table is 320 by 320 at the window's top-left, so the screen below y = 320 must stay
// untouched.
class TableViewTest : public ::testing::Test {
 protected:
  zutest::UiScreen screen;
  Rows rows;
  lang::Ptr<TableView> table;

  // Separators are off by default so pixel checks see the row colours alone.
  void SetUp() override {
    table = new TableView(Rect(0, 0, 320, 320));
    table->setBackgroundColor(ui::Color::fromARGB(BLUE));
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->setSeparatorStyle(TableView::SEPARATOR_NONE);
    screen.window().addSubview(table);
  }
  // Members are destroyed in reverse order, table, rows, then screen, and the window keeps the
  // table until the screen goes; clearing the raw data source and delegate keeps it from reaching
  // rows after rows is gone.
  void TearDown() override {
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    table = nullptr;
  }
  // The finger moves in equal steps, e.g. 300 to 100 in eight steps of 25 points, and lifts where
  // the last step ended.
  void drag(float fromY, float toY, int steps = 8) {
    screen.window().touchBegan(1, Point(100, fromY));
    for (int i = 1; i <= steps; ++i) screen.window().touchMoved(1, Point(100, fromY + (toY - fromY) * i / steps));
    screen.window().touchEnded(1, Point(100, toY));
  }
  // A touch that goes down and up at one point with no move is a tap; it uses its own touch id so
  // it never mixes with a drag's.
  void tap(float x, float y) {
    screen.window().touchBegan(2, Point(x, y));
    screen.window().touchEnded(2, Point(x, y));
  }
  // Every cell in view shows its own row, at its row's place.
  void expectCellsMatchRows() {
    // Checks each visible row's cell for its tag, its frame and that the table is its parent.
    for (const IndexPath& p : table->indexPathsForVisibleRows()) {
      TableViewCell* cell = table->cellForRowAtIndexPath(p);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->tag(), p.section * 1000 + p.row);
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
      EXPECT_EQ(cell->superview(), table.ptr());
    }
  }
};

// 200 rows of 44 points give 8800 points of content.
TEST_F(TableViewTest, OnlyTheRowsInViewHaveCellsAndDraggingReusesThem) {
  EXPECT_EQ(table->numberOfRowsInSection(0), 200);
  EXPECT_EQ(table->contentSize().height, 200 * 44.f);
  std::vector<IndexPath> visible = table->indexPathsForVisibleRows();
  // 320 / 44 is about 7.3, so rows 0 to 7 are in view.
  ASSERT_EQ(visible.size(), 8u);  // 320 / 44: rows 0 to 7, the last in part
  EXPECT_EQ(visible.front(), IndexPath(0, 0));
  EXPECT_EQ(visible.back(), IndexPath(0, 7));
  expectCellsMatchRows();

  drag(300, 100);  // the content follows the finger up by 200 points
  EXPECT_EQ(table->contentOffset().y, 200.f);
  visible = table->indexPathsForVisibleRows();
  EXPECT_EQ(visible.front(), IndexPath(0, 4));  // 200 / 44
  EXPECT_EQ(visible.back(), IndexPath(0, 11));  // 520 / 44
  expectCellsMatchRows();
  // Each drag moves the content 280 points, taking the offset from 200 to 5800, still short of the
  // end at 8480.
  for (int i = 0; i < 20; ++i) drag(300, 20);
  expectCellsMatchRows();
  // At most about nine rows of 44 fit in 320 points, so ten cells is all reuse should ever need.
  EXPECT_LE(rows.made, 10);  // cells come back from the pool rather than being made anew
  // Each cell made is either in view or in the pool, so none is lost or kept twice.
  EXPECT_EQ(table->reusableCellCount() + table->indexPathsForVisibleRows().size(), size_t(rows.made));

  screen.drawFrame();
  const float offset = table->contentOffset().y;
  // For an offset of 5800: 5800 mod 44 is 36, so the first whole row starts 8 pixels down and is
  // row (5800 + 8) / 44 = 132, an even row, so red, with the next row green below it.
  const int top = int((offset + 44 - std::fmod(offset, 44.f)) - offset);  // the first whole row's top in the window
  const int row = int((offset + top) / 44);
  EXPECT_TRUE(screen.gl().pixelIs(160, top + 20, row % 2 ? GREEN : RED));
  EXPECT_TRUE(screen.gl().pixelIs(160, top + 64, row % 2 ? RED : GREEN));
}

// The window hands a finger's events to the view it came down on: a cell in the table.
// When a long drag takes that cell out of sight, the table must go on hearing the finger.
TEST_F(TableViewTest, ADragGoesOnWhenTheTouchedCellScrollsOutOfSight) {
  // A plain view over the whole content view: hit testing finds it rather than the cell, so the
  // touch starts in a view two levels inside the cell.
  struct Inner : ui::View {  // what a cell's content holds: it passes touches on
    using ui::View::View;
  };
  struct WithInner : Rows {
    lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* t, const IndexPath& p) override {
      lang::Ptr<TableViewCell> cell = Rows::tableViewCellForRowAtIndexPath(t, p);
      // Added only to a fresh cell; a cell from the pool still has its Inner.
      if (cell->contentView()->subviews().empty()) cell->contentView()->addSubview(new Inner(Rect(0, 0, 320, 44)));
      return cell;
    }
  } inner;
  table->setDataSource(&inner);
  table->reloadData();
  // The touch lands on row 6 (264 to 308), whose cell is two superviews up, past the content view.
  ui::View* touched = table->hitTest(Point(100, 300));
  ASSERT_TRUE(dynamic_cast<Inner*>(touched));
  TableViewCell* cell = dynamic_cast<TableViewCell*>(touched->superview()->superview());
  screen.window().touchBegan(1, Point(100, 300));
  // The finger travels from 300 to -600, 900 points, far past row 6, which goes out of sight
  // above.
  for (int y = 290; y >= -600; y -= 10) screen.window().touchMoved(1, Point(100, float(y)));
  EXPECT_EQ(table->contentOffset().y, 900.f);  // the finger's whole way
  // The cell that had the touch stays in the table so the window can keep handing it the finger's
  // events.
  EXPECT_EQ(cell->superview(), table.ptr());   // kept, out of sight, while the finger is down
  for (const IndexPath& p : table->indexPathsForVisibleRows()) EXPECT_NE(table->cellForRowAtIndexPath(p), cell);
  // 150 rows give 6600 points, so the current offset of 900 and the next of 1000 both stay in
  // range.
  inner.rows = {150};
  table->reloadData();  // a reload meanwhile keeps the drag too
  screen.window().touchMoved(1, Point(100, -700));
  EXPECT_EQ(table->contentOffset().y, 1000.f);
  screen.window().touchEnded(1, Point(100, -700));
  // Once the finger lifts, the out-of-sight cell leaves the table for the pool.
  EXPECT_EQ(cell->superview(), nullptr);  // to the pool once the finger is up
  for (const IndexPath& p : table->indexPathsForVisibleRows()) EXPECT_FALSE(table->cellForRowAtIndexPath(p)->isHidden());

  // At an offset of 1000, window y 10 is content y 1010; the moves take that row out of sight
  // below (offset 610), then above (offset 1110), then back to offset 1000.
  screen.window().touchBegan(1, Point(100, 10));  // a cell that comes back into sight is the one kept
  TableViewCell* top = table->cellForRowAtIndexPath(*table->indexPathForRowAtPoint(Point(100, 1010)));
  screen.window().touchMoved(1, Point(100, 400));
  screen.window().touchMoved(1, Point(100, -100));
  screen.window().touchMoved(1, Point(100, 10));
  EXPECT_EQ(table->cellForRowAtIndexPath(*table->indexPathForRowAtPoint(Point(100, 1010))), top);
  screen.window().touchEnded(1, Point(100, 10));
  expectCellsMatchRows();
  // inner is local to this test, so the fixture's own data source goes back before inner is
  // destroyed.
  table->setDataSource(&rows);
}

// No pulling past either end: the offset is clamped to 0 and to the content height less the
// table's.
TEST_F(TableViewTest, DragsStopAtBothEndsAndTheContentIsClippedToTheTable) {
  drag(100, 300);  // pulling down at the top
  EXPECT_EQ(table->contentOffset().y, 0.f);
  // Sixty drags of 300 points would go far past the end at 8800 - 320 = 8480.
  for (int i = 0; i < 60; ++i) drag(310, 10);
  EXPECT_EQ(table->contentOffset().y, 200 * 44.f - 320);
  EXPECT_EQ(table->indexPathsForVisibleRows().back(), IndexPath(0, 199));
  expectCellsMatchRows();
  screen.drawFrame();
  // Window y 310 is content y 8790, inside row 199 (8756 to 8800), an odd row and so green.
  EXPECT_TRUE(screen.gl().pixelIs(160, 310, GREEN));  // row 199 ends at the table's bottom
  EXPECT_TRUE(screen.gl().regionIs(0, 320, 320, 160, BLACK));  // nothing drawn below the table
}

// Section 0 is 44 + 100 + 44 = 188 points; section 1's 22-point header takes 188 to 210.
TEST_F(TableViewTest, RowHeightsSectionsAndFloatingHeaders) {
  rows.rows = {3, 40};
  rows.titles = {"", "Friends"};
  rows.heights[{0, 1}] = 100;
  rows.heights[{1, 0}] = -5;  // a height from outside that is no height: the row has none
  table->reloadData();
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)), Rect(0, 0, 320, 44));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 1)), Rect(0, 44, 320, 100));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 2)), Rect(0, 144, 320, 44));
  EXPECT_EQ(table->headerViewForSection(0), nullptr);
  ui::View* header = table->headerViewForSection(1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), Rect(0, 188, 320, 22));
  // The negative height is treated as zero: row 0 of section 1 has no height and row 1 starts
  // where it does.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(1, 0)), Rect(0, 210, 320, 0));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(1, 1)), Rect(0, 210, 320, 44));
  // Section 2 does not exist and gets an empty rectangle.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(2, 0)), Rect());
  EXPECT_EQ(table->indexPathForRowAtPoint(Point(10, 190)), std::nullopt);  // on the header
  // Content y 143 is just inside row 1 of section 0, which runs from 44 to 144.
  EXPECT_EQ(table->indexPathForRowAtPoint(Point(10, 143)), IndexPath(0, 1));

  // At an offset of 300 the header floats to content y 300, the table's top, above the rows
  // scrolled beneath it.
  drag(300, 0);  // the header of the section at the top stays at the top
  EXPECT_EQ(table->contentOffset().y, 300.f);
  EXPECT_EQ(header->frame(), Rect(0, 300, 320, 22));
  screen.drawFrame();
  EXPECT_FALSE(screen.gl().pixelIs(300, 10, RED) || screen.gl().pixelIs(300, 10, GREEN));  // the header covers the rows
  // Window y 30 is content y 330, inside row 3 of section 1 (298 to 342), an odd row and so green.
  EXPECT_TRUE(screen.gl().pixelIs(300, 30, GREEN));  // row 3 of the section, under it
  ASSERT_EQ(header->subviews().size(), 1u);
  EXPECT_EQ(dynamic_cast<ui::Label*>(header->subviews()[0].ptr())->text(), "Friends");
}

// Window y 100 falls in row 2 (88 to 132); the lift is two points away yet still counts as a tap.
TEST_F(TableViewTest, ATapHighlightsWhileDownThenSelectsAndADragSelectsNothing) {
  screen.window().touchBegan(3, Point(50, 100));  // row 2
  TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath(0, 2));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->isHighlighted());
  EXPECT_FALSE(cell->isSelected());
  screen.window().touchEnded(3, Point(52, 101));
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_TRUE(cell->isSelected());
  ASSERT_EQ(rows.selected.size(), 1u);
  EXPECT_EQ(rows.selected[0], IndexPath(0, 2));
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 2));
  // With the content clear, the selection background drawn behind it shows at the row.
  cell->contentView()->setBackgroundColor(ui::Color::clear());
  screen.drawFrame();
  EXPECT_TRUE(screen.gl().pixelIs(160, 100, 0xFF0578ED));  // the blue selection shows behind the content

  // Selection is single: selecting row 0 takes it from row 2.
  tap(50, 10);  // another row takes the selection
  EXPECT_FALSE(cell->isSelected());
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 0))->isSelected());
  table->deselectRowAtIndexPath(IndexPath(0, 0), false);
  EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath(0, 0))->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

  // Window y 200 falls in row 4 (176 to 220); a move of 50 points makes it a drag, which drops the
  // highlight, selects nothing and scrolls 50 points.
  screen.window().touchBegan(4, Point(50, 200));
  TableViewCell* pressed = table->cellForRowAtIndexPath(IndexPath(0, 4));
  EXPECT_TRUE(pressed->isHighlighted());
  screen.window().touchMoved(4, Point(50, 150));  // a drag: no tap
  EXPECT_FALSE(pressed->isHighlighted());
  screen.window().touchEnded(4, Point(50, 150));
  EXPECT_EQ(rows.selected.size(), 2u);
  EXPECT_EQ(table->contentOffset().y, 50.f);
}

// A separator takes the last pixel row of each row: y 43 and 87 turn white, while y 42 keeps row
// 0's red and y 44 is row 1's green.
TEST_F(TableViewTest, SeparatorsInTheirColour) {
  table->setSeparatorStyle(TableView::SEPARATOR_SINGLE_LINE);
  table->setSeparatorColor(ui::Color::white());
  screen.drawFrame();
  EXPECT_TRUE(screen.gl().regionIs(0, 43, 320, 1, WHITE));
  EXPECT_TRUE(screen.gl().regionIs(0, 87, 320, 1, WHITE));
  EXPECT_TRUE(screen.gl().pixelIs(160, 42, RED));
  EXPECT_TRUE(screen.gl().pixelIs(160, 44, GREEN));
  table->setSeparatorStyle(TableView::SEPARATOR_NONE);
  screen.drawFrame();
  EXPECT_TRUE(screen.gl().pixelIs(160, 43, RED));
}

// layoutIfNeeded comes first so the indicator exists and is placed before its alpha is read.
TEST_F(TableViewTest, TheIndicatorShowsWhileDraggingAndAfterAFlashThenFades) {
  ui::View* indicator = table->verticalScrollIndicator();
  table->layoutIfNeeded();
  EXPECT_EQ(indicator->alpha(), 0.f);
  table->flashScrollIndicators();
  EXPECT_EQ(indicator->alpha(), 1.f);
  EXPECT_EQ(indicator->frame().origin.x, 315.f);
  // 316 is the table's height less 2 points at each end, the same 2 points added at the top below;
  // the indicator's share of it is 320 / 8800, about 11.5 points.
  EXPECT_NEAR(indicator->frame().size.height, 316.f * 320 / (200 * 44), 0.01);
  // alpha drops once the linger passes; the extra 0.3 s lets the fade run out, which
  // presentationAlpha shows.
  screen.advance(ui::ScrollView::INDICATOR_LINGER + 0.01);
  screen.advance(0.3);
  EXPECT_EQ(indicator->presentationAlpha(), 0.f);

  screen.window().touchBegan(1, Point(100, 300));
  screen.window().touchMoved(1, Point(100, 200));
  // Even five seconds on, the indicator stays while the finger is down.
  screen.advance(5.0);  // held while the finger is down
  EXPECT_EQ(indicator->alpha(), 1.f);
  // The indicator lives in content coordinates, so it starts at the offset of 100, plus the
  // 2-point inset, plus its travel: (316 - height) * 100 / 8480, about 3.6 points.
  EXPECT_NEAR(indicator->frame().minY(), 100 + 2 + (316 - indicator->frame().size.height) * 100 / (200 * 44 - 320), 0.01);
  screen.window().touchEnded(1, Point(100, 200));
  screen.advance(ui::ScrollView::INDICATOR_LINGER + 0.01);
  screen.advance(0.3);
  EXPECT_EQ(indicator->presentationAlpha(), 0.f);
}

// Row 3 (132 to 176) is already fully in view; row 10 ends at 484, so its bottom meets the table's
// at an offset of 164; row 2 starts at 88.
TEST_F(TableViewTest, ScrollingToARowMovesAsLittleAsNeededAndAnimatesOnTheClock) {
  table->scrollToRowAtIndexPathAtScrollPosition(IndexPath(0, 3), TableView::SCROLL_POSITION_NONE, false);
  EXPECT_EQ(table->contentOffset().y, 0.f);  // in view already
  table->scrollToRowAtIndexPathAtScrollPosition(IndexPath(0, 10), TableView::SCROLL_POSITION_NONE, false);
  EXPECT_EQ(table->contentOffset().y, 11 * 44.f - 320);  // its bottom at the table's bottom
  table->scrollToRowAtIndexPathAtScrollPosition(IndexPath(0, 2), TableView::SCROLL_POSITION_NONE, true);
  EXPECT_EQ(table->contentOffset().y, 11 * 44.f - 320);  // not at once
  screen.advance(ui::ScrollView::SCROLL_DURATION / 2);
  // Halfway through the animation the offset lies strictly between where it started and where it
  // ends.
  EXPECT_GT(table->contentOffset().y, 88.f);
  EXPECT_LT(table->contentOffset().y, 11 * 44.f - 320);
  screen.advance(ui::ScrollView::SCROLL_DURATION);
  EXPECT_EQ(table->contentOffset().y, 88.f);
  expectCellsMatchRows();
  // Putting row 199's top at 8756 would pass the end, so the offset is clamped to 8480.
  table->scrollToRowAtIndexPathAtScrollPosition(IndexPath(0, 199), TableView::SCROLL_POSITION_TOP, false);
  EXPECT_EQ(table->contentOffset().y, 200 * 44.f - 320);  // held at the end
}

// reloadDataLater changes nothing until the screen's clock advances, even by zero.
TEST_F(TableViewTest, ReloadNowOrOnTheNextTurnAndAShrinkingTableKeepsItsOffsetInRange) {
  drag(310, 10);
  rows.rows = {5};
  table->reloadDataLater();
  EXPECT_EQ(table->contentSize().height, 200 * 44.f);  // not yet
  screen.advance(0.0);
  EXPECT_EQ(table->contentSize().height, 5 * 44.f);
  // Five rows fill 220 points, less than the table's 320, so the offset of 300 from the drag is
  // clamped to 0.
  EXPECT_EQ(table->contentOffset().y, 0.f);
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 5u);
  expectCellsMatchRows();

  rows.rows = {20};
  table->reloadData();
  drag(310, 10);
  table->setFrame(Rect(0, 0, 320, 600));  // taller than the content now
  // 20 rows fill 880 points; in a 600-point table the largest offset is 280, so the offset of 300
  // is clamped.
  EXPECT_EQ(table->contentOffset().y, 280.f);
  table->setFrame(Rect(0, 0, 320, 300));
  table->setFrame(Rect(0, 0, 320, 880));
  // At 880 points the table is as tall as the content, so the offset goes to 0 and all 20 rows are
  // in view.
  EXPECT_EQ(table->contentOffset().y, 0.f);
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 20u);
}

// The data source gives no cell for row 1, and the table puts a cell in that row's place anyway.
TEST_F(TableViewTest, AMissingCellBecomesAnEmptyOne) {
  struct Holes : Rows {
    lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* t, const IndexPath& p) override {
      return p.row == 1 ? nullptr : Rows::tableViewCellForRowAtIndexPath(t, p);
    }
  } holes;
  holes.rows = {3};
  table->setDataSource(&holes);
  table->reloadData();
  ASSERT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 1)));
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 1))->frame(), Rect(0, 44, 320, 44));
  // holes is local, so the table must drop it before the test ends.
  table->setDataSource(nullptr);
}

// ---- The picture chooser ------------------------------------------------------------------------

struct Picks : ui::ImagePickerControllerDelegate {
  // Every media info reported, in order.
  std::vector<ui::ImagePickerMediaInfo> picked;
  int cancelled = 0;
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController*,
                                                          const ui::ImagePickerMediaInfo& info) override {
    picked.push_back(info);
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController*) override { ++cancelled; }
};

class PickerTest : public ::testing::Test {
 protected:
  zutest::UiScreen screen;
  zutest::TempFolder folder;
  Picks picks;
  lang::Ptr<ui::ViewController> presenter = new ui::ViewController();

  // Points the picture library at the test's own folder so each test sees only the files it
  // writes.
  void SetUp() override {
    io::Settings::instance().setOverride(ui::ImagePickerController::PICTURES_FOLDER_SETTING, folder.path().c_str());
    screen.window().addSubview(presenter->view());
  }
  void TearDown() override {
    io::Settings::instance().setOverride(ui::ImagePickerController::PICTURES_FOLDER_SETTING, "");
  }
  // The presentation is animated; the clock is advanced so that it has run on before the test
  // touches the picker.
  lang::Ptr<ui::ImagePickerController> present(ui::ImagePickerController::SourceType source) {
    lang::Ptr<ui::ImagePickerController> picker = new ui::ImagePickerController();
    picker->setSourceType(source);
    picker->setDelegate(&picks);
    presenter->presentModalViewController(picker, true);
    screen.advance(0.4);
    return picker;
  }
};

TEST_F(PickerTest, OnlyTheLibraryIsAvailableAndOnlyWithItsFolder) {
  EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SOURCE_PHOTO_LIBRARY));
  EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SOURCE_CAMERA));
  EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SOURCE_SAVED_PHOTOS_ALBUM));
  // A folder setting that names no existing folder makes the library unavailable.
  io::Settings::instance().setOverride(ui::ImagePickerController::PICTURES_FOLDER_SETTING, (folder / "missing").c_str());
  EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SOURCE_PHOTO_LIBRARY));
}

// The text file and the dot-file are left out, an upper-case extension is still accepted, and the
// list is in name order, so a.png comes before b.JPG.
TEST_F(PickerTest, ListsThePicturesByNameAndHandsOnTheTappedOne) {
  zutest::writeFile(folder / "b.JPG", "jpeg bytes");
  zutest::writeFile(folder / "a.png", "png bytes");
  zutest::writeFile(folder / "notes.txt", "not a picture");
  zutest::writeFile(folder / ".hidden.png", "hidden");
  lang::Ptr<ui::ImagePickerController> picker = present(ui::ImagePickerController::SOURCE_PHOTO_LIBRARY);
  ASSERT_EQ(picker->pictures().size(), 2u);
  EXPECT_EQ(picker->pictures()[0], folder / "a.png");
  EXPECT_EQ(picker->pictures()[1], folder / "b.JPG");
  EXPECT_EQ(picker->view()->frame(), Rect(0, 0, 320, 480));
  // Rows start below the bar and are 44 high, so 20 points into the second row picks b.JPG.
  screen.window().touchBegan(1, Point(100, ui::ImagePickerController::BAR_HEIGHT + 44 + 20));  // the second row
  screen.window().touchEnded(1, Point(100, ui::ImagePickerController::BAR_HEIGHT + 44 + 20));
  ASSERT_EQ(picks.picked.size(), 1u);
  EXPECT_EQ(picks.picked[0].path, folder / "b.JPG");
  // originalImage carries the file's bytes; nothing is edited, so editedImage is empty.
  EXPECT_EQ(picks.picked[0].originalImage, "jpeg bytes");
  EXPECT_EQ(picks.picked[0].editedImage, "");
  // A tap on the first row after the pick brings no second answer.
  screen.window().touchBegan(1, Point(100, ui::ImagePickerController::BAR_HEIGHT + 20));
  screen.window().touchEnded(1, Point(100, ui::ImagePickerController::BAR_HEIGHT + 20));
  EXPECT_EQ(picks.picked.size(), 1u);  // the picker answers once
  EXPECT_EQ(picks.cancelled, 0);
  presenter->dismissModalViewController(false);
}

TEST_F(PickerTest, CancelInTheBarAndUnavailableSourcesCancel) {
  lang::Ptr<ui::ImagePickerController> picker = present(ui::ImagePickerController::SOURCE_PHOTO_LIBRARY);
  // The point (300, 20) lies at the right end of the bar, where tapping cancels.
  screen.window().touchBegan(1, Point(300, 20));
  screen.window().touchEnded(1, Point(300, 20));
  EXPECT_EQ(picks.cancelled, 1);
  presenter->dismissModalViewController(false);

  // The camera is not available, so presenting it cancels at once and lists no pictures.
  picker = present(ui::ImagePickerController::SOURCE_CAMERA);
  EXPECT_EQ(picks.cancelled, 2);
  EXPECT_TRUE(picker->pictures().empty());
  presenter->dismissModalViewController(false);
}

}  // namespace
