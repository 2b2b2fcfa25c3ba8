// Table pages: laying a page description out as skinned rows, keeping it fresh, asking
// for confirmation and posting links.

#include <system/UI/ViewControllers/VTGenericTableViewController.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Skinning/VTSkinnedTableViewCell.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/reachability.h>
#include <ui/Application.h>
#include <ui/ImagePickerController.h>

using json = nlohmann::json;

const char* const KVTGoBackMarker = "veltra://goback";
const char* const KVTSelectAllLink = "veltra://selectall";
const double VTGenericTableViewController::REFRESH_DELAY = 1.0;

namespace {

const char* const PLACEHOLDER_TITLE = "Shouldn't See This";
const double LINK_DELAY = 0.01;  // seconds: the row's highlight is drawn before the link goes
const int PREFETCH_BASE_PRIORITY = 100;
const int PAGE_PRIORITY = 10;

// The image source a "formid" asks for, or -1.
int imageSourceOfFormId(const std::string& formId) {
  if (formId == "imagesubmitlibrary") return ui::ImagePickerController::SOURCE_PHOTO_LIBRARY;
  if (formId == "imagesubmitcamera") return ui::ImagePickerController::SOURCE_CAMERA;
  if (formId == "imagesubmitalbum") return ui::ImagePickerController::SOURCE_SAVED_PHOTOS_ALBUM;
  return -1;
}

}  // namespace

lang::Ptr<VTGenericTableViewController> VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(
    VTUIDescription* page, const lang::Ptr<VTFormModel>& formModel, VTGlobalNavController* navController) {
  if (!page) {
    VTCheckFailed("[VTGenericTableViewController] initWithUIDescription - no uiDescription supplied");
    return nullptr;
  }
  lang::Ptr<VTGenericTableViewController> controller = new VTGenericTableViewController(page, formModel, navController);
  controller->setUp();
  return controller;
}

VTGenericTableViewController::VTGenericTableViewController(VTUIDescription* page, const lang::Ptr<VTFormModel>& formModel,
                                                           VTGlobalNavController* navController)
    : m_title(PLACEHOLDER_TITLE),
      m_currentUIDescription(page),
      m_formModel(formModel ? formModel : lang::Ptr<VTFormModel>(new VTFormModel)),
      m_globalNavController(navController) {}

void VTGenericTableViewController::setUp() {
  VTTheming* theming = VTTheming::sharedInstance();
  ui::TableView* table = tableView();  // loads the view
  table->setAutoresizingMask(ui::View::FLEXIBLE_WIDTH | ui::View::FLEXIBLE_HEIGHT);
  table->setRedrawsOnResize(true);
  if (const std::optional<ui::Color> background = theming->getMasterConfigTableBackgroundColour())
    table->setBackgroundColor(*background);
  table->setSeparatorStyle(theming->getMasterConfigTableSeparatorStyle() == VTTableSeparatorStyleSingleLine
                               ? ui::TableView::SEPARATOR_SINGLE_LINE
                               : ui::TableView::SEPARATOR_NONE);
  if (const std::optional<ui::Color> separator = theming->getMasterConfigTableItemSeparatorColor())
    table->setSeparatorColor(*separator);
  table->setSectionHeaderHeight(float(theming->getMasterConfigTableHeaderHeight()));

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  const void* manager = VTFetchManager::sharedInstance();
  center.addObserver(this, m_currentUIDescription->_url().absoluteString(), [this, manager](const platform::Notification& n) {
    if (n.object == manager) fetchUpdateNotification(n);
  });

  if (hasData()) {
    m_cacheCells = m_currentUIDescription->isCacheControlInitial();
    removeUnsupportedImagePickersFromUiDescription(m_currentUIDescription);
    m_currentUIDescription->queuePrefetchItemsWithBasePriority(PREFETCH_BASE_PRIORITY);
    if (m_currentUIDescription->isCacheControlMutable()) startRefreshTimerForUIDescription(m_currentUIDescription);
  } else {
    showTabLoadingView();
    VTFetchManager::sharedInstance()->queueServerDataForFetchWithPriorityAndSubPriority(m_currentUIDescription,
                                                                                        PAGE_PRIORITY, 0);
  }
  if (std::optional<std::string> title = m_currentUIDescription->viewTitle()) m_title = *title;
  table->setIndicatorStyle(theming->getMasterConfigScrollIndicatorStyle() == VTScrollIndicatorStyleWhite
                               ? ui::ScrollView::INDICATOR_WHITE
                               : ui::ScrollView::INDICATOR_BLACK);
}

VTGenericTableViewController::~VTGenericTableViewController() {
  cancelRefreshTimer();
  if (m_linkTimer) m_linkTimer->invalidate();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (isViewLoaded()) view()->removeFromSuperview();
  removeTabLoadingView();
  VTModalViewController::letGo(m_modalViewController);
}

// ---- Data source ---------------------------------------------------------------------------

int VTGenericTableViewController::numberOfSectionsInTableView(ui::TableView*) {
  if (!hasData()) return 1;
  const int groups = m_currentUIDescription->numberOfGroups();
  return groups > 0 ? groups : 1;
}

int VTGenericTableViewController::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
  if (!m_currentUIDescription || !hasData() || m_currentUIDescription->numberOfGroups() == 0) return 0;
  return m_currentUIDescription->itemsInGroup(section);
}

std::optional<std::string> VTGenericTableViewController::tableViewTitleForHeaderInSection(ui::TableView*, int section) {
  if (!hasData() || m_currentUIDescription->numberOfGroups() == 0) return std::nullopt;
  return m_currentUIDescription->titleForGroup(section);
}

const json& VTGenericTableViewController::skinForType(const std::string& type) {
  auto it = m_skins.find(type);
  if (it == m_skins.end()) it = m_skins.emplace(type, VTTheming::sharedInstance()->getSkinDescription(type)).first;
  return it->second;
}

lang::Ptr<ui::TableViewCell> VTGenericTableViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                         const ui::IndexPath& indexPath) {
  // The table needs a cell for every row: a row the theme cannot draw gets an empty one.
  lang::Ptr<ui::TableViewCell> empty = new ui::TableViewCell("");
  empty->setSelectionStyle(ui::TableViewCell::SELECTION_NONE);
  if (!hasData()) return empty;
  const json* element = m_currentUIDescription->elementForItemInGroup(indexPath.row, indexPath.section);
  const std::optional<std::string> type = m_currentUIDescription->elementTypeForItemInGroup(indexPath.row, indexPath.section);
  if (!element || !type) return empty;
  const bool shouldCache = m_cacheCells;
  lang::Ptr<ui::TableViewCell> reused = tableView->dequeueReusableCellWithIdentifier(*type);
  if (VTSkinnedTableViewCell* cell = dynamic_cast<VTSkinnedTableViewCell*>(reused.ptr())) {
    cell->updateWithUIElementFormModelShouldCache(*element, m_formModel, shouldCache);
    cell->setIndexPath(indexPath);
    return reused;
  }
  const json& skin = skinForType(*type);
  if (skin.is_null()) return empty;
  lang::Ptr<VTSkinnedTableViewCell> cell = new VTSkinnedTableViewCell(*element, skin, *type, m_formModel, shouldCache);
  cell->setIndexPath(indexPath);
  return lang::Ptr<ui::TableViewCell>(cell.ptr());
}

float VTGenericTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView* tableView,
                                                                    const ui::IndexPath& indexPath) {
  const float standard = ui::TableView::STANDARD_ROW_HEIGHT;
  if (!hasData()) return standard;
  const std::optional<std::string> type = m_currentUIDescription->elementTypeForItemInGroup(indexPath.row, indexPath.section);
  if (!type) {
    VTCheckFailed("[VTGenericTableViewController] no cell type for item at group %d row %d", indexPath.section, indexPath.row);
    return standard;
  }
  const json& skin = skinForType(*type);
  if (skin.is_null()) return standard;
  if (VTTheming::itemIsStretchy(skin)) {
    const json* element = m_currentUIDescription->elementForItemInGroup(indexPath.row, indexPath.section);
    lang::Ptr<VTSkinnedTableViewCell> probe =
        new VTSkinnedTableViewCell(element ? *element : json(), skin, "", nullptr, false);
    const float height = probe->determineHeightForRow();
    if (height > 0.f) return height;
  }
  const json* background = VTTheming::itemForIdInSkinDescription("background", skin);
  if (!background) {
    VTCheckFailed("[VTGenericTableViewController] no 'background' skin item in theme definition. Every theme definition "
                  "needs a 'background' item so that we can get the dimensions.");
    return standard;
  }
  return VTTheming::dimensionsFromItem(*background).size.height;
}

// ---- Selection and dialogs ----------------------------------------------------------------

void VTGenericTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath) {
  if (!hasData()) return;
  const json* element = m_currentUIDescription->elementForItemInGroup(indexPath.row, indexPath.section);
  if (!element) return;
  if (VTJSONText(*element, "yesnoconfirm")) {
    if (m_modalViewController) return;  // one question at a time
    m_pendingConfirmedURLString = VTJSONStringOf(*element, "href");
    m_pendingConfirmedFormId = VTJSONStringOf(*element, "formid");
    m_pendingFlags = VTJSONStringOf(*element, "flags");
    showDialog(VTTheming::sharedInstance()->uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2(
        "Confirmation", VTJSONStringOf(*element, "yesnoconfirm"), "Yes", "No"));
  } else if (VTJSONText(*element, "href")) {
    openUrlStringWithFormIdFlags(VTJSONStringOf(*element, "href"), VTJSONStringOf(*element, "formid"),
                                 VTJSONStringOf(*element, "flags"));
  }
}

void VTGenericTableViewController::showDialog(VTUIDescription* page) {
  ui::View* parent = isViewLoaded() ? view()->superview() : nullptr;
  m_modalViewController = VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(page, parent, false, false);
  if (!m_modalViewController) return;
  m_modalViewController->setDelegate(this);
  m_modalViewController->loadView();
}

void VTGenericTableViewController::modalViewControllerButtonPressedWithId(VTModalViewController* controller,
                                                                         const std::string& buttonId) {
  lang::Ptr<VTGenericTableViewController> self(this);  // the navigation controller may let this page go
  clearSelection();
  const std::string link = m_pendingConfirmedURLString, formId = m_pendingConfirmedFormId, flags = m_pendingFlags;
  m_pendingConfirmedURLString.clear();
  m_pendingConfirmedFormId.clear();
  m_pendingFlags.clear();
  if (controller == m_modalViewController) VTModalViewController::letGo(m_modalViewController);
  if (link == KVTGoBackMarker) {
    if (m_globalNavController) m_globalNavController->genericTableViewControllerFailedToLoadPage(this);
  } else if (buttonId == "button1") {
    openUrlStringWithFormIdFlags(link, formId, flags);
  }
}

// ---- Fetch updates -----------------------------------------------------------------------------

void VTGenericTableViewController::fetchUpdateNotification(const platform::Notification& notification) {
  lang::Ptr<VTGenericTableViewController> self(this);
  const json& info = notification.userInfo;
  platform::URL url;
  if (const std::string* address = VTJSONText(info, "url"))
    url = platform::URL(*address);
  else {
    VTCheckFailed("[VTGenericTableViewController] fetchUpdateNotification with no URL");
    url = m_currentUIDescription->_url();
  }
  const json* statusValue = VTJSONMember(info, "status");
  const int status = statusValue && statusValue->is_number() ? VTJSONInt(*statusValue) : -1;

  if (url == m_currentUIDescription->_url()) {
    if (status == VTFetchURLCached) {
      const bool wasLoading = m_tabLoadingView;
      removeTabLoadingView();
      VTUIDescription* page = dynamic_cast<VTUIDescription*>(VTFetchManager::sharedInstance()->serverDataForURL(url));
      if (page) {
        m_currentUIDescription = page;
        m_skins.clear();
        if (hasData()) {
          m_cacheCells = page->isCacheControlInitial();
          removeUnsupportedImagePickersFromUiDescription(page);
        }
        if (std::optional<std::string> title = page->viewTitle()) m_title = *title;
        tableView()->reloadData();
        page->queuePrefetchItemsWithBasePriority(PREFETCH_BASE_PRIORITY);
        if (hasData() && page->isCacheControlUpdateGlobalNav() && m_globalNavController)
          m_globalNavController->loadUiDescription();
        if (wasLoading) flashScrollIndicators();
      }
    } else if (status == VTFetchURLNotCached) {
      removeTabLoadingView();
      if (!m_modalViewController) {
        m_pendingConfirmedURLString = KVTGoBackMarker;
        m_pendingConfirmedFormId.clear();
        m_pendingFlags.clear();
        showDialog(VTTheming::sharedInstance()->uiDescriptionForNoConnection());
      }
    } else if (status == VTFetchURLBadRequest) {
      // The refused record stays queued, and the reload below starts it again; its second
      // refusal can arrive while this page is still sliding out. A page fails once: a
      // second report would take the player a second page back.
      if (m_globalNavController && !m_failedToLoad) {
        m_failedToLoad = true;
        m_globalNavController->loadUiDescription();
        m_globalNavController->genericTableViewControllerFailedToLoadPage(this);
      }
    }
  }

  // A page that failed may have closed the interface, and the fetch queue with it.
  if (!VTFetchManager::hasSharedInstance()) return;
  if (m_currentUIDescription && m_currentUIDescription->containsActivateUi() &&
      platform::Reachability::shared().currentReachabilityStatus() != platform::NetworkStatus::NotReachable) {
    VTFetchManager::sharedInstance()->attemptToPrefetchTabs();
    if (m_globalNavController) m_globalNavController->loadUiDescription();
    VTPrivateSession::sharedInstance()->uiHasBeenActivated();
  }
}

// ---- Links ---------------------------------------------------------------------------------------

void VTGenericTableViewController::openUrlStringWithFormIdFlags(const std::string& urlString, const std::string& formId,
                                                                const std::string& flags) {
  cancelRefreshTimer();
  if (urlString == KVTSelectAllLink) {
    setAllSwitchesToOn();
    return;
  }
  json info = {{"url", urlString}};
  if (flags.find("no_stack_push") != std::string::npos) info["nostackpush"] = "";
  if (formId == "submit") {
    info["formsubmit"] = "";
    info["nostackpush"] = "";
  } else if (formId == "submitcontacts") {
    info["formsubmit"] = "";
    const std::vector<std::string> addresses = VTPrivateSession::sharedInstance()->getArrayOfAddressBookEmailAddresses();
    if (!addresses.empty()) m_formModel->values["contacts"] = addresses;
  } else if (formId == "submiturlencoded") {
    info["formsubmiturlencoded"] = "";
    info["nostackpush"] = "";
  } else if (imageSourceOfFormId(formId) >= 0) {
    info[formId] = "";
    info["nostackpush"] = "";
  }
  if (m_linkTimer) m_linkTimer->invalidate();
  // The timer holds the controller: the link goes even when the page is let go meanwhile.
  lang::Ptr<VTGenericTableViewController> self(this);
  m_linkTimer = platform::RunLoop::main().scheduleTimer(LINK_DELAY, false, [self, info]() {
    self->m_linkTimer.reset();
    self->postLinkNotificationTimerMethod(info);
  });
}

void VTGenericTableViewController::postLinkNotificationTimerMethod(const json& userInfo) {
  if (!userInfo.is_object()) {
    VTCheckFailed("[VTGenericTableViewController] postLinkNotificationTimerMethod no userInfo for the notification dict");
    return;
  }
  platform::NotificationCenter::defaultCenter().postNotification(KVTNotificationTableLink, this, userInfo);
}

void VTGenericTableViewController::setAllSwitchesToOn() {
  for (auto it = m_formModel->values.begin(); it != m_formModel->values.end(); ++it)
    if (it.value().is_number()) it.value() = 1;
  tableView()->reloadDataLater();
}

void VTGenericTableViewController::removeUnsupportedImagePickersFromUiDescription(VTUIDescription* page) {
  if (!page || !page->dataAvailable()) return;
  bool removed = true;
  while (removed) {
    removed = false;
    const int groups = page->numberOfGroups();
    for (int g = 0; g < groups && !removed; ++g) {
      const int items = page->itemsInGroup(g);
      for (int i = 0; i < items; ++i) {
        const json* element = page->elementForItemInGroup(i, g);
        const int source = element ? imageSourceOfFormId(VTJSONStringOf(*element, "formid")) : -1;
        if (source < 0 || ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType(source)))
          continue;
        page->removeElementForItemInGroup(i, g);
        removed = true;  // the scan starts again from the first group
        break;
      }
    }
  }
}

// ---- Loading view, selection, timers ------------------------------------------------------------

void VTGenericTableViewController::clearSelection() {
  if (!isViewLoaded()) return;
  if (std::optional<ui::IndexPath> selected = tableView()->indexPathForSelectedRow())
    tableView()->deselectRowAtIndexPath(*selected, false);
}

void VTGenericTableViewController::flashScrollIndicators() {
  if (isViewLoaded()) tableView()->flashScrollIndicators();
}

void VTGenericTableViewController::showTabLoadingView() {
  if (m_tabLoadingView) return;
  m_tabLoadingView = new VTTabLoadingView(ui::Rect(0, 0, 320, 320));
  view()->addSubview(m_tabLoadingView);
}

void VTGenericTableViewController::removeTabLoadingView() {
  if (!m_tabLoadingView) return;
  m_tabLoadingView->removeFromSuperview();
  m_tabLoadingView = nullptr;
}

void VTGenericTableViewController::startRefreshTimerForUIDescription(VTUIDescription* page) {
  cancelRefreshTimer();
  lang::Ptr<VTUIDescription> held(page);
  // The run loop holds the timer; the controller's end invalidates it.
  m_refreshPageTimer = platform::RunLoop::main().scheduleTimer(REFRESH_DELAY, false, [this, held]() {
    refreshPageTimerMethod(held);
  });
}

void VTGenericTableViewController::cancelRefreshTimer() {
  if (m_refreshPageTimer) m_refreshPageTimer->invalidate();
  m_refreshPageTimer.reset();
}

void VTGenericTableViewController::refreshPageTimerMethod(VTUIDescription* page) {
  m_refreshPageTimer.reset();
  if (!page) {
    VTCheckFailed("[VTGenericTableViewController] refreshPageTimerMethod no userInfo for the notification dict");
    return;
  }
  VTFetchManager::sharedInstance()->queueServerDataForFetchWithPriorityAndSubPriority(page, PAGE_PRIORITY, 0);
}

void VTGenericTableViewController::willDealloc() {
  if (isViewLoaded()) tableView()->setDelegate(nullptr);
}

bool VTGenericTableViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return VTTheming::sharedInstance()->shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

void VTGenericTableViewController::willRotateToInterfaceOrientation(int orientation, double duration) {
  if (m_modalViewController) m_modalViewController->willRotateToInterfaceOrientation(orientation, duration);
}

void VTGenericTableViewController::didReceiveMemoryWarning() { cancelRefreshTimer(); }
