#ifndef UI_INDEXPATH_H
#define UI_INDEXPATH_H

namespace ui {

/// A row of a table: its section and its row within the section.
struct IndexPath {
  int section = 0;
  int row = 0;

  IndexPath() = default;
  IndexPath(int s, int r) : section(s), row(r) {}
};

inline bool operator==(const IndexPath& a, const IndexPath& b) { return a.section == b.section && a.row == b.row; }
inline bool operator!=(const IndexPath& a, const IndexPath& b) { return !(a == b); }

}  // namespace ui

#endif
