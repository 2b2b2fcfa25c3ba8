// One page of the client's interface: a page description laid out as a table of skinned
// cells, kept fresh through the fetch queue, asking for confirmation where the page says
// so, and turning a tapped row into a link for the navigation controller ("tablelink",
// object: this controller). Main thread only.
//
// The page: one section per group of the page description (its "title" as the header),
// one row per element. An element's "type" names the skin that draws the row (and is the
// cell's reuse identifier); "href" is its link, "yesnoconfirm" a question asked first,
// "formid" the kind of submission and "flags" may hold "no_stack_push".
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTGENERICTABLEVIEWCONTROLLER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTGENERICTABLEVIEWCONTROLLER_H

#include <system/ServerData/VTUIDescription.h>
#include <system/UI/Skinning/VTFormModel.h>
#include <system/UI/Skinning/VTTabLoadingView.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/UI/ViewControllers/VTModalViewDelegate.h>

#include <lang/Ptr.h>
#include <platform/notifications.h>
#include <platform/runloop.h>
#include <ui/TableViewController.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

class VTGlobalNavController;

/// The marker of the pending link while the no-connection dialog is up.
extern const char* const KVTGoBackMarker;  // "veltra://goback"
/// The link that turns every switch of the page on.
extern const char* const KVTSelectAllLink;  // "veltra://selectall"

class VTGenericTableViewController : public ui::TableViewController, public VTModalViewDelegate {
 public:
  /// A controller for page with its form model, for navController (borrowed: it owns the
  /// page controllers). Null, after a failed check, without a page. Its table is made at
  /// once; a page without data shows the loading view and is queued for fetching.
  static lang::Ptr<VTGenericTableViewController> initWithUIDescriptionFormModelGlobalNavController(
      VTUIDescription* page, const lang::Ptr<VTFormModel>& formModel, VTGlobalNavController* navController);
  /// Cancels the refresh timer, stops observing, takes its views and the dialog's view
  /// off the screen; the dialog controller itself goes after the current turn.
  ~VTGenericTableViewController() override;

  // ---- Table data source and delegate --------------------------------------------------

  int numberOfSectionsInTableView(ui::TableView* tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView* tableView, int section) override;
  /// The row's skinned cell; an empty cell when the theme has no skin for its type.
  lang::Ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                              const ui::IndexPath& indexPath) override;
  /// The skin's "background" height, or the fitted height of stretchy text; the
  /// standard row height without a skin.
  float tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

  void modalViewControllerButtonPressedWithId(VTModalViewController* controller, const std::string& buttonId) override;
  /// An update of the page's URL from the fetch queue.
  void fetchUpdateNotification(const platform::Notification& notification);

  /// Posts the link (0.01 s later, so the row's highlight shows first), or turns the
  /// switches on for "veltra://selectall".
  void openUrlStringWithFormIdFlags(const std::string& urlString, const std::string& formId, const std::string& flags);
  void postLinkNotificationTimerMethod(const nlohmann::json& userInfo);
  /// Every number of the form model becomes 1; the table reloads on the next turn.
  void setAllSwitchesToOn();
  /// Removes the elements whose "formid" asks for an image source this system lacks.
  void removeUnsupportedImagePickersFromUiDescription(VTUIDescription* page);

  void clearSelection();
  void flashScrollIndicators();
  void showTabLoadingView();
  void removeTabLoadingView();

  /// A mutable page is fetched again REFRESH_DELAY seconds after the controller got it.
  static const double REFRESH_DELAY;
  void startRefreshTimerForUIDescription(VTUIDescription* page);
  void cancelRefreshTimer();
  void refreshPageTimerMethod(VTUIDescription* page);

  /// The navigation controller is about to let the controller go: the table forgets its
  /// delegate.
  void willDealloc();
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning();

  // ---- Fields --------------------------------------------------------------------------

  const std::string& title() const { return m_title; }
  VTUIDescription* _currentUIDescription() const { return m_currentUIDescription; }
  const lang::Ptr<VTFormModel>& _formModel() const { return m_formModel; }
  VTGlobalNavController* _globalNavController() const { return m_globalNavController; }
  const std::string& _pendingConfirmedURLString() const { return m_pendingConfirmedURLString; }
  const std::string& _pendingConfirmedFormId() const { return m_pendingConfirmedFormId; }
  const std::string& _pendingFlags() const { return m_pendingFlags; }
  VTModalViewController* _modalViewController() const { return m_modalViewController; }
  VTTabLoadingView* _tabLoadingView() const { return m_tabLoadingView; }
  const std::shared_ptr<platform::Timer>& _refreshPageTimer() const { return m_refreshPageTimer; }

 private:
  VTGenericTableViewController(VTUIDescription* page, const lang::Ptr<VTFormModel>& formModel,
                               VTGlobalNavController* navController);

  std::string m_title;
  lang::Ptr<VTUIDescription> m_currentUIDescription;
  lang::Ptr<VTFormModel> m_formModel;
  VTGlobalNavController* m_globalNavController;  // borrowed: it owns this controller
  std::string m_pendingConfirmedURLString;
  std::string m_pendingConfirmedFormId;
  std::string m_pendingFlags;
  lang::Ptr<VTModalViewController> m_modalViewController;
  lang::Ptr<VTTabLoadingView> m_tabLoadingView;
  std::shared_ptr<platform::Timer> m_refreshPageTimer;  // held by the run loop
  std::shared_ptr<platform::Timer> m_linkTimer;         // the pending link's post
  std::map<std::string, nlohmann::json> m_skins;        // skin descriptions by type, read once
  bool m_cacheCells = false;  // the page's "basedata": its cells' remote images are kept
  bool m_failedToLoad = false;  // the navigation controller was told the page failed (status 3)

  void setUp();
  const nlohmann::json& skinForType(const std::string& type);
  bool hasData() const { return m_currentUIDescription && m_currentUIDescription->dataAvailable(); }
  void showDialog(VTUIDescription* page);
};

#endif
