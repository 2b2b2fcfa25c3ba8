/*
 * Wraps one skinned view in the cell's content view and finds it again by tag 3001 rather than by
 * a stored pointer. Every method after the constructor looks it up through skinnedView() and does
 * nothing, or answers zero or none, when it is missing. Reuse updates, row height, selection and
 * the index path all pass through to that view.
 */
#include <system/UI/Skinning/VTSkinnedTableViewCell.h>

#include <system/VTJSON.h>
#include <system/VTLog.h>

using json = nlohmann::json;

VTSkinnedTableViewCell::VTSkinnedTableViewCell(const json& element, const json& skin, const std::string& reuseIdentifier,
                                               const lang::Ptr<VTFormModel>& formModel, bool shouldCache)
    : ui::TableViewCell(reuseIdentifier) {
  // Selection shows as the skinned view's own highlight through setSelected, so the cell's
  // built-in selection look is switched off.
  setSelectionStyle(SELECTION_NONE);
  ui::View* content = contentView();
  // The view starts at the content view's origin and size, and the autoresizing mask keeps it
  // filling the content view as the cell resizes.
  const ui::Rect frame(0, 0, content->bounds().size.width, content->bounds().size.height);
  lang::Ptr<VTSkinnedView> view = new VTSkinnedView(element, skin, frame, formModel, shouldCache);
  view->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
  view->setTag(KVTSkinnedTableViewCellViewTag);
  view->set_shouldHighlightOnTouch(VTJSONMember(element, "href") != nullptr);
  content->addSubview(view);
}

// dynamic_cast yields null when the tagged subview is not a VTSkinnedView, so callers get null
// either way.
VTSkinnedView* VTSkinnedTableViewCell::skinnedView() const {
  for (const lang::Ptr<ui::View>& sub : contentView()->subviews())
    if (sub->tag() == KVTSkinnedTableViewCellViewTag) return dynamic_cast<VTSkinnedView*>(sub.ptr());
  return nullptr;
}

void VTSkinnedTableViewCell::updateWithUIElementFormModelShouldCache(const json& element,
                                                                     const lang::Ptr<VTFormModel>& formModel,
                                                                     bool shouldCache) {
  VTSkinnedView* view = skinnedView();
  if (!view) {
    VTCheckFailed("[VTSkinnedTableViewCell] no skinned view while trying to updateWithUIDescription");
    return;
  }
  // A cell's depressed item comes from its row alone (the element's "depressedbutton",
  // or a switch's value): a reused cell must not keep the one of the row it drew before.
  view->setDepressedButton("");
  view->updateWithUIElementFormModelShouldCache(element, formModel, shouldCache);
  // A reused cell may now draw a row that links somewhere, or one that does not.
  view->set_shouldHighlightOnTouch(VTJSONMember(element, "href") != nullptr);
  setNeedsDisplay();
}

// updateFrameForContent may grow or shrink the view's frame to fit its stretchy text, so the
// height is read only after it runs; with no view the row is 0 high.
float VTSkinnedTableViewCell::determineHeightForRow() {
  VTSkinnedView* view = skinnedView();
  if (!view) return 0.f;
  view->updateFrameForContent();
  return view->frame().size.height;
}

void VTSkinnedTableViewCell::setSelected(bool selected, bool animated) {
  if (VTSkinnedView* view = skinnedView()) view->setHighlighted(selected);
  ui::TableViewCell::setSelected(selected, animated);
}

std::optional<ui::IndexPath> VTSkinnedTableViewCell::indexPath() const {
  VTSkinnedView* view = skinnedView();
  return view ? view->_tableIndexPath() : std::nullopt;
}

// The index path is kept on the skinned view, which sends its row and section with its keyboard
// notifications.
void VTSkinnedTableViewCell::setIndexPath(const std::optional<ui::IndexPath>& indexPath) {
  if (VTSkinnedView* view = skinnedView()) view->set_tableIndexPath(indexPath);
}
