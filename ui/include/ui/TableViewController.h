#ifndef UI_TABLEVIEWCONTROLLER_H
#define UI_TABLEVIEWCONTROLLER_H

#include <ui/TableView.h>
#include <ui/ViewController.h>

namespace ui {

/// A controller whose view is a plain table of the screen's size, with the controller
/// as the table's data source and delegate. Main thread only.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  TableViewController() = default;
  /// Detaches the table from the controller (the table may outlive it in a superview).
  ~TableViewController() override;

  /// Makes the table (320 x 480 points, growing with its superview).
  void loadView() override;
  /// The view, as the table it is.
  TableView* tableView();

  int tableViewNumberOfRowsInSection(TableView* tableView, int section) override { return 0; }
  lang::Ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override {
    return nullptr;
  }
};

}  // namespace ui

#endif
