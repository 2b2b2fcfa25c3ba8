/*
 * Supplies a full-screen table that uses the controller as its data source and delegate. On
 * destruction the controller unhooks itself from that table, so the table keeps no pointer to it.
 */
#include <ui/TableViewController.h>

namespace ui {

TableViewController::~TableViewController() {
  if (!isViewLoaded()) return;
  if (TableView* table = dynamic_cast<TableView*>(view())) {
    if (table->dataSource() == this) table->setDataSource(nullptr);
    if (table->delegate() == this) table->setDelegate(nullptr);
  }
}

void TableViewController::loadView() {
  lang::Ptr<TableView> table = new TableView(Rect(0.f, 0.f, SCREEN_WIDTH, SCREEN_HEIGHT));
  table->setAutoresizingMask(View::FLEXIBLE_WIDTH | View::FLEXIBLE_HEIGHT);
  table->setBackgroundColor(Color::white());
  table->setDataSource(this);
  table->setDelegate(this);
  setView(table);
}

// Null when the view is not a TableView.
TableView* TableViewController::tableView() { return dynamic_cast<TableView*>(view()); }

}  // namespace ui
