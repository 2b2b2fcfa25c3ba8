// Table pages against the local fake service, on the headless screen: rows, their heights
// and reused cells after scrolling, clipping to the page area, the highlight of a tapped
// row, confirmations, the no-connection dialog, a page an old system's service refuses,
// the refresh of mutable pages, prefetched links, "selectall", and rows of image sources
// this system lacks.

#include "ClientUIFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTLog.h>

#include <io/Settings.h>
#include <platform/reachability.h>
#include <ui/ImagePickerController.h>

#include <support/Waiting.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using json = nlohmann::json;
using zutest::page;
using zutest::row;
using ui::IndexPath;
using ui::Rect;

class TablePageTest : public zutest::ClientUITest {
 protected:
  void SetUp() override {
    ClientUITest::SetUp();
    signedIn(100.0);  // global navigation
  }

  // A page description with data for the fake's address name, not fetched.
  lang::Ptr<VTUIDescription> local(const std::string& name, const json& data) {
    lang::Ptr<VTUIDescription> p = new VTUIDescription(url(name), 10, 0);
    p->set_mainDataDictionary(data);
    return p;
  }
  std::string labelOf(VTGenericTableViewController* page, const IndexPath& path) {
    auto* cell = dynamic_cast<VTSkinnedTableViewCell*>(page->tableView()->cellForRowAtIndexPath(path));
    if (!cell || !cell->skinnedView()) return "<none>";
    const json& element = cell->skinnedView()->_uiElement();
    return element.contains("label") ? element["label"].get<std::string>() : "<no label>";
  }
  void drag(float fromY, float toY) {
    screen().window().touchBegan(3, ui::Point(100, fromY));
    for (int i = 1; i <= 6; ++i) screen().window().touchMoved(3, ui::Point(100, fromY + (toY - fromY) * i / 6));
    screen().window().touchEnded(3, ui::Point(100, toY));
  }
};

TEST_F(TablePageTest, RowsHeightsAndReusedCellsShowTheRightElementsAfterScrolling) {
  json rows = json::array({json{{"type", "tallrow"}, {"label", "Tall"}},
                           json{{"type", "stretchyrow"},
                                {"text", "A long text that wraps over several lines of the stretchy label, so that "
                                         "the row grows to hold all of them without cutting any off."}},
                           json{{"type", "nosuchskin"}, {"label", "Unskinned"}}});
  for (int i = 0; i < 60; ++i) rows.push_back(row("Row " + std::to_string(i)));
  m_fake.setPage("list.vuid", page("List", rows));
  open(m_fake.baseURL() + "list.vuid");
  VTGenericTableViewController* list = shown();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "List");
  ui::TableView* table = list->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 63);
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)).size.height, 80.f);
  const float stretchy = table->rectForRowAtIndexPath(IndexPath(0, 1)).size.height;
  EXPECT_GT(stretchy, 20.f + 2 * ui::Font::boldSystemFont(14).lineHeight());  // 44 less the item's 24, plus its lines
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 2)).size.height, 44.f);  // no skin: the standard height
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 3)).size.height, 44.f);  // the skin's background
  EXPECT_EQ(dynamic_cast<VTSkinnedTableViewCell*>(table->cellForRowAtIndexPath(IndexPath(0, 2))), nullptr);
  ASSERT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 2)));  // an empty cell, never a hole
  EXPECT_EQ(labelOf(list, IndexPath(0, 0)), "Tall");
  EXPECT_EQ(labelOf(list, IndexPath(0, 3)), "Row 0");

  for (int i = 0; i < 12; ++i) drag(300, 20);
  const std::vector<IndexPath> visible = table->indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_GT(visible.front().row, 40);
  for (const IndexPath& p : visible) {
    EXPECT_EQ(labelOf(list, p), "Row " + std::to_string(p.row - 3)) << p.row;
    auto* cell = dynamic_cast<VTSkinnedTableViewCell*>(table->cellForRowAtIndexPath(p));
    EXPECT_EQ(cell->indexPath(), p);  // the keyboard notifications carry it
  }
  EXPECT_LT(table->reusableCellCount() + visible.size(), 16u);  // cells were reused, not made per row
}

// A row may name its depressed button ("depressedbutton"); a reused cell shows what its
// own row names, never what the row it showed before named.
TEST_F(TablePageTest, ReusedCellsShowTheDepressedButtonOfTheirOwnRow) {
  json rows = json::array();
  for (int i = 0; i < 60; ++i) {
    json r = {{"type", "choicerow"}, {"label", "Row " + std::to_string(i)}};
    if (i % 7 == 0) r["depressedbutton"] = "pick";
    rows.push_back(r);
  }
  m_fake.setPage("choices.vuid", page("Choices", rows));
  open(m_fake.baseURL() + "choices.vuid");
  ui::TableView* table = shown()->tableView();
  for (int round = 0; round < 12; ++round) {
    if (round > 0) drag(300, 20);
    screen().drawFrame();
    for (const IndexPath& p : table->indexPathsForVisibleRows()) {
      SCOPED_TRACE(p.row);
      auto* cell = dynamic_cast<VTSkinnedTableViewCell*>(table->cellForRowAtIndexPath(p));
      ASSERT_TRUE(cell);
      const bool pressed = p.row % 7 == 0;
      EXPECT_EQ(cell->skinnedView()->depressedButton(), pressed ? "pick" : "");
      const ui::Rect r = table->rectForRowAtIndexPath(p);
      const ui::Point button = table->convertPointToView(ui::Point(278, r.minY() + 22), nullptr);
      if (button.y > 40 && button.y < 300) {
        EXPECT_TRUE(screen().gl().pixelIs(int(button.x), int(button.y), pressed ? zutest::TAB_ON : zutest::TAB));
      }
    }
  }
  EXPECT_GT(table->indexPathsForVisibleRows().front().row, 40);  // the rows were scrolled through
}

TEST_F(TablePageTest, DraggedRowsStayInsideThePageArea) {
  json rows = json::array();
  for (int i = 0; i < 30; ++i) rows.push_back(row("Row " + std::to_string(i)));
  m_fake.setPage("list.vuid", page("List", rows));
  open(m_fake.baseURL() + "list.vuid");
  drag(300, 100);
  EXPECT_EQ(shown()->tableView()->contentOffset().y, 200.f);
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().pixelIs(100, 300, zutest::ROW_BG));
  EXPECT_TRUE(screen().gl().pixelIs(120, 330, zutest::BAR_BG));
  // Below the bar's picture the controller's own background shows: no row spills there.
  EXPECT_TRUE(screen().gl().regionIs(0, 362, 320, 16, zutest::PAGE_BG));
}

TEST_F(TablePageTest, ATappedRowIsHighlightedByTheWhiteOverlay) {
  open();
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().pixelIs(100, 40, zutest::ROW_BG));  // row 0, under the group's header
  screen().window().touchBegan(1, ui::Point(100, 40));
  screen().window().touchEnded(1, ui::Point(100, 40));
  screen().drawFrame();
  // 40 % white over the row: 0.6 x (64, 32, 0) + 0.4 x 255.
  EXPECT_TRUE(screen().gl().pixelIs(100, 40, 0xFF8C7966));
  EXPECT_TRUE(screen().gl().pixelIs(100, 90, zutest::ROW_BG));  // the next row is not
}

TEST_F(TablePageTest, YesOpensTheConfirmedLinkAndNoDoesNot) {
  m_fake.setPage("profile.vuid", page("Profile", json::array({row("Delete", "friends.vuid", {{"yesnoconfirm", "Sure?"}})})));
  open();
  tapRow(0);
  VTModalViewController* dialog = shown()->_modalViewController();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->_skinnedView()->_uiElement()["title"], "Confirmation");
  EXPECT_EQ(dialog->_skinnedView()->_uiElement()["body"], "Sure?");
  EXPECT_EQ(dialog->view()->superview(), nav->view());  // over the whole interface
  EXPECT_EQ(shown()->tableView()->indexPathForSelectedRow(), IndexPath(0, 0));  // stays selected meanwhile
  tapDialogButton(2);
  EXPECT_EQ(shown()->_modalViewController(), nullptr);
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(shown()->tableView()->indexPathForSelectedRow(), std::nullopt);

  tapRow(0);
  tapDialogButton(1);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));
  EXPECT_EQ(shown()->title(), "Friends");
}

TEST_F(TablePageTest, TheNoConnectionDialogClosesTheInterfaceOnTheFirstPageAndGoesBackLater) {
  open(m_fake.baseURL() + "missing.vuid");  // 404, twice
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->_pendingConfirmedURLString(), KVTGoBackMarker);
  ASSERT_TRUE(shown()->_modalViewController());
  EXPECT_EQ(shown()->_modalViewController()->_skinnedView()->_uiElement()["title"], "Internet Unavailable");
  EXPECT_EQ(shown()->_tabLoadingView(), nullptr);
  tapDialogButton(1);
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_rootViewController(), nullptr);
  EXPECT_EQ(nav->view()->superview(), nullptr);
  nav = nullptr;
  settle();

  VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");
  m_fake.setPage("profile.vuid", page("Profile", json::array({row("Lost", "missing.vuid")})));
  open();
  tapRow(0);
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "missing.vuid"}));
  ASSERT_TRUE(shown()->_modalViewController());
  tapDialogButton(1);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"profile.vuid"});
  EXPECT_EQ(shown()->title(), "Profile");
  EXPECT_EQ(game.deactivated, 1);
}

// On a system of major version 2 the service answers a request it cannot serve with 400:
// the page reloads the navigation page and fails, which takes the player one page back,
// or closes the interface when it was the first page of this opening. The refused record
// stays queued, so the reload asks for the page once more; that second refusal must not
// take the player a second page back.
TEST_F(TablePageTest, APageRefusedByAnOldSystemGoesBackOnePageAndReloadsTheNavigationPage) {
  platform::DeviceInfo device = platform::device();
  device.systemVersion = "2.2.1";
  platform::setDeviceForTesting(&device);
  fakeservice::FakeResponse refused;
  refused.status = 400;
  refused.body = fakeservice::FakeVeltraService::pageEnvelope(page("Refused", json::array({row("Never shown")})));
  m_fake.setResponse("GET", "/veltra/old.vuid", refused);
  m_fake.setPage("friends.vuid", page("Friends", json::array({row("Old", "old.vuid")})));
  open();
  tapRow(0);
  settle();
  ASSERT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));
  const size_t navFetches = m_fake.requestsTo("/veltra/globalnav.vuid").size();

  // The first answer waits until the refused page has slid in and shows its spinner.
  std::atomic<bool> answer{false};
  std::atomic<int> asked{0};
  m_fake.setRequestObserver([&](const fakeservice::RecordedRequest& r) {
    if (r.route() != "/veltra/old.vuid" || asked++ > 0) return;
    zutest::waitUntil([&] { return answer.load(); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  });
  tapRow(0);
  for (int i = 0; i < 10; ++i) advance(0.05);
  ASSERT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid", "old.vuid"}));
  ASSERT_TRUE(shown() && shown()->_tabLoadingView());
  answer = true;
  settle(1.0);
  EXPECT_EQ(m_fake.requestsTo("/veltra/globalnav.vuid").size(), navFetches + 1);
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));  // one page back, no further
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->title(), "Friends");
  EXPECT_EQ(shown()->_modalViewController(), nullptr);  // no dialog: the page just went
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(game.deactivated, 0);
  // Nothing asks for the refused page again on its own.
  const size_t refusals = m_fake.requestsTo("/veltra/old.vuid").size();
  EXPECT_LE(refusals, 2u);
  settle(3.0);
  EXPECT_EQ(m_fake.requestsTo("/veltra/old.vuid").size(), refusals);
  EXPECT_EQ(stack(), (std::vector<std::string>{"profile.vuid", "friends.vuid"}));
  m_fake.setRequestObserver(nullptr);

  // As the first page of an opening, it closes the interface.
  nav->view()->removeFromSuperview();
  nav = nullptr;
  VTPrivateSession::sharedInstance()->set_rootViewController(nullptr);
  settle();
  VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");
  VTPrivateSession::sharedInstance()->activateMainUIOnTabIdWithUrlString("profiletab", m_fake.baseURL() + "old.vuid");
  settle(1.0);
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(VTPrivateSession::sharedInstance()->_rootViewController(), nullptr);
  EXPECT_EQ(screen().window().subviews().size(), 0u);
}

TEST_F(TablePageTest, AMutablePageIsFetchedAgainOnceAfterOneSecond) {
  m_fake.setPage("live.vuid", page("Live", json::array({row("Now")}), "mutable"));
  m_fake.setPage("base.vuid", page("Base", json::array({row("Then")}), "basedata"));
  lang::Ptr<VTGenericTableViewController> live = VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(
      local("live.vuid", page("Live", json::array({row("Before")}), "mutable")), nullptr, nullptr);
  lang::Ptr<VTGenericTableViewController> base = VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(
      local("base.vuid", page("Base", json::array({row("Then")}), "basedata")), nullptr, nullptr);
  screen().window().addSubview(live->view());
  advance(0.9);
  runUntilIdle();
  EXPECT_TRUE(m_fake.requestsTo("/veltra/live.vuid").empty());
  advance(0.2);
  runUntilIdle();
  EXPECT_EQ(m_fake.requestsTo("/veltra/live.vuid").size(), 1u);
  settle(0.1);
  EXPECT_EQ(live->tableView()->numberOfRowsInSection(0), 1);
  auto* cell = dynamic_cast<VTSkinnedTableViewCell*>(live->tableView()->cellForRowAtIndexPath(IndexPath(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->skinnedView()->_uiElement()["label"], "Now");  // the refreshed page is shown
  settle(3.0);
  EXPECT_EQ(m_fake.requestsTo("/veltra/live.vuid").size(), 1u);  // and starts no second refresh
  EXPECT_TRUE(m_fake.requestsTo("/veltra/base.vuid").empty());
  live->willDealloc();
  base->willDealloc();
}

TEST_F(TablePageTest, PrefetchLinksAreQueuedAtTheirPriority) {
  m_fake.setPage("ahead.vuid", page("Ahead", json::array()));
  lang::Ptr<VTGenericTableViewController> c = VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(
      local("pre.vuid", page("Pre", json::array({row("Next", "ahead.vuid", {{"prefetch", 5}}), row("Plain", "plain.vuid")}))),
      nullptr, nullptr);
  const VTFetchManager::Records& queue = VTFetchManager::sharedInstance()->_fetchQueue();
  bool found = false;
  for (const lang::Ptr<VTAbstractServerData>& r : queue) {
    EXPECT_NE(r->_url(), url("plain.vuid"));
    if (r->_url() == url("ahead.vuid")) {
      found = true;
      EXPECT_EQ(r->_fetchPriority(), 105);
    }
  }
  EXPECT_TRUE(found);
  runUntilIdle();
  EXPECT_EQ(m_fake.requestsTo("/veltra/ahead.vuid").size(), 1u);
  c->willDealloc();
}

TEST_F(TablePageTest, SelectAllTurnsEveryNumberOnAndPostsNoLink) {
  m_fake.setPage("form.vuid",
                 page("Form", json::array({json{{"type", "form_switch"}, {"formid", "a"}},
                                           json{{"type", "form_switch"}, {"formid", "b"}, {"formdefault", 1}},
                                           json{{"type", "form_textinput"}, {"formid", "name"}, {"formdefault", "Ann"}},
                                           row("All", "veltra://selectall")})));
  open(m_fake.baseURL() + "form.vuid");
  const lang::Ptr<VTFormModel> model = shown()->_formModel();
  model->values["count"] = 7;  // a number that is no switch is set too
  int links = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, KVTNotificationTableLink,
                                                            [&links](const platform::Notification&) { ++links; });
  tapRow(3);
  EXPECT_EQ(model->values["a"], 1);
  EXPECT_EQ(model->values["b"], 1);
  EXPECT_EQ(model->values["count"], 1);
  EXPECT_EQ(model->values["name"], "Ann");
  settle(0.1);
  auto* cell = dynamic_cast<VTSkinnedTableViewCell*>(shown()->tableView()->cellForRowAtIndexPath(IndexPath(0, 0)));
  EXPECT_EQ(cell->skinnedView()->depressedButton(), "switch");  // the table drew the switches again
  EXPECT_EQ(links, 0);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(TablePageTest, RowsOfImageSourcesThisSystemLacksAreRemoved) {
  zutest::TempFolder pictures;
  io::Settings::instance().setOverride(ui::ImagePickerController::PICTURES_FOLDER_SETTING, pictures.path().c_str());
  const json rows = json::array({row("Camera", "photo", {{"formid", "imagesubmitcamera"}}), row("Keep"),
                                 row("Album", "photo", {{"formid", "imagesubmitalbum"}}),
                                 row("Camera again", "photo", {{"formid", "imagesubmitcamera"}}),
                                 row("Library", "photo", {{"formid", "imagesubmitlibrary"}})});
  lang::Ptr<VTUIDescription> p = local("photos.vuid", page("Photos", rows));
  lang::Ptr<VTGenericTableViewController> c =
      VTGenericTableViewController::initWithUIDescriptionFormModelGlobalNavController(p, nullptr, nullptr);
  ASSERT_EQ(p->itemsInGroup(0), 2);
  EXPECT_EQ((*p->elementForItemInGroup(0, 0))["label"], "Keep");
  EXPECT_EQ((*p->elementForItemInGroup(1, 0))["label"], "Library");

  io::Settings::instance().setOverride(ui::ImagePickerController::PICTURES_FOLDER_SETTING, "");
  c->removeUnsupportedImagePickersFromUiDescription(p);  // without the pictures folder the library goes too
  ASSERT_EQ(p->itemsInGroup(0), 1);
  c->willDealloc();
}

TEST_F(TablePageTest, AnUpdateOfAPageWithTheSignInLinkPrefetchesTheTabs) {
  signedIn(std::nullopt);  // basic navigation: the splash page links to the sign-in
  open();
  EXPECT_EQ(stack(), std::vector<std::string>{"splash.vuid"});
  EXPECT_FALSE(nav->_uiHasBeenActivated());
  settle();
  for (const char* tab : {"/veltra/profile.vuid", "/veltra/leaderboard.vuid", "/veltra/achievements.vuid",
                          "/veltra/challenges.vuid", "/veltra/globalnav.vuid"})
    EXPECT_FALSE(m_fake.requestsTo(tab).empty()) << tab;
}

}  // namespace
