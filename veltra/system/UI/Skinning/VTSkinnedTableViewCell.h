// One row of a table page: a skinned view that fills the cell's content view (tag 3001),
// drawing the row's element with the skin its type names.
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDTABLEVIEWCELL_H
#define VELTRA_SYSTEM_UI_SKINNING_VTSKINNEDTABLEVIEWCELL_H

#include <system/UI/Skinning/VTFormModel.h>
#include <system/UI/Skinning/VTSkinnedView.h>

#include <lang/Ptr.h>
#include <ui/IndexPath.h>
#include <ui/TableViewCell.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

/// The tag of a cell's skinned view.
const int KVTSkinnedTableViewCellViewTag = 3001;

class VTSkinnedTableViewCell : public ui::TableViewCell {
 public:
  /// A cell whose skinned view draws element with skin; it highlights on touch when the
  /// element has an "href". The cell's own selection style is none.
  VTSkinnedTableViewCell(const nlohmann::json& element, const nlohmann::json& skin, const std::string& reuseIdentifier,
                         const lang::Ptr<VTFormModel>& formModel, bool shouldCache);

  /// The content view's subview with the tag 3001, or null.
  VTSkinnedView* skinnedView() const;
  /// A new element, form model and cache flag for the skinned view, and a redraw. The
  /// depressed item is the new row's (none unless its element names one).
  void updateWithUIElementFormModelShouldCache(const nlohmann::json& element, const lang::Ptr<VTFormModel>& formModel,
                                               bool shouldCache);
  /// Lets the skinned view fit its stretchy text and answers its height.
  float determineHeightForRow();

  /// Highlights or unhighlights the skinned view with the selection.
  void setSelected(bool selected, bool animated) override;

  std::optional<ui::IndexPath> indexPath() const;
  void setIndexPath(const std::optional<ui::IndexPath>& indexPath);
};

#endif
