// The modal dialog, the popup and the workaround detour on the headless screen, on the
// client fixture's virtual clock: geometry, the dimming, a button's id arriving once after
// the dialog has left, the popup's three seconds and slide-out, and dialogs whose skin is
// missing.

#include "../ThemeFixture.h"

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/UI/ViewControllers/VTModalPopupController.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/UI/ViewControllers/VTWorkaroundController.h>
#include <system/VTLog.h>

#include <ui/Animation.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using ui::Point;
using ui::Rect;

const std::uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, BLUE = 0xFF000080, GREEN = 0xFF00FF00, RED = 0xFFFF0000;

json picture(const char* id, const char* type, float x, float y, float w, float h, const char* image) {
  return json{{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"image", image}, {"themesrc", image}};
}

struct Answers : VTModalViewDelegate, VTModalPopupObserver {
  std::vector<std::string> buttons;
  std::vector<double> popupEnds;
  std::function<double()> clock;
  void modalViewControllerButtonPressedWithId(VTModalViewController*, const std::string& id) override {
    buttons.push_back(id);
  }
  void modalPopupFinished(VTModalPopupController*) override { popupEnds.push_back(clock()); }
};

class ModalTest : public zutest::ThemeTest {
 protected:
  lang::Ptr<ui::View> page;  // what the dialogs are shown over: white
  Answers answers;

  void SetUp() override {
    ThemeTest::SetUp();
    const json twoButtons = {{"items", json::array({picture("background", "image", 0, 0, 280, 280, "images/blue.png"),
                                                    picture("button1", "button", 20, 200, 100, 40, "images/green.png"),
                                                    picture("button2", "button", 160, 200, 100, 40, "images/red.png")})}};
    const json popup = {{"items", json::array({picture("background", "image", 0, 0, 300, 50, "images/blue.png")})}};
    writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(),
                                                  {{"dialog_twobutton", twoButtons}, {"popup", popup}},
                                                  {{"images/blue.png", zutest::solidPng(4, 4, BLUE)},
                                                   {"images/green.png", zutest::solidPng(4, 4, GREEN)},
                                                   {"images/red.png", zutest::solidPng(4, 4, RED)}}));
    VTPrivateSession::sharedInstance();
    VTTheming::sharedInstance()->setCurrentTheme("zarnok_002");
    page = new ui::View(Rect(0, 0, 320, 480));
    page->setBackgroundColor(ui::Color::white());
    screen().window().addSubview(page);
    answers.clock = [this] { return m_time; };
  }
  void TearDown() override {
    VTPrivateSession::sharedInstance()->lockToOrientation(0);
    page = nullptr;
    ThemeTest::TearDown();
  }

  lang::Ptr<VTModalViewController> dialog(bool fullScreen = false, bool workarounds = false) {
    lang::Ptr<VTUIDescription> d =
        VTTheming::sharedInstance()->uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2("Sure?", "Really", "Yes", "No");
    lang::Ptr<VTModalViewController> c =
        VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(d, page, workarounds, fullScreen);
    c->setDelegate(&answers);
    c->loadView();
    return c;
  }
  // Moves the virtual clock in small steps, so that animations chained from one another's
  // ends run as they would (a hair more than asked, so that sums of steps never fall
  // short of a timer's date by a rounding error).
  void run(double seconds) {
    const int steps = int(std::lround(seconds / 0.05));
    for (int i = 0; i < steps; ++i) advance(0.05);
    advance(1e-6);
  }
  void tap(float x, float y) {
    screen().window().touchBegan(1, Point(x, y));
    screen().window().touchEnded(1, Point(x, y));
  }
};

TEST_F(ModalTest, DialogGrowsIntoPlaceAndDimsWhatIsBehind) {
  lang::Ptr<VTModalViewController> c = dialog();
  VTSkinnedView* d = c->_skinnedView();
  ASSERT_TRUE(d);
  EXPECT_EQ(c->view()->superview(), page.ptr());
  EXPECT_EQ(c->view()->frame(), Rect(0, 0, 320, 480));
  EXPECT_EQ(d->presentationFrame().size, ui::Size(280 * 0.2f, 280 * 0.2f));  // starts at a fifth
  EXPECT_EQ(d->bounds(), Rect(0, 0, 280, 280));
  EXPECT_EQ(d->center(), Point(160, 160));
  EXPECT_FLOAT_EQ(d->presentationAlpha(), 0.2f);
  EXPECT_FLOAT_EQ(c->_dimView()->presentationAlpha(), 0.f);
  run(0.2);  // step_1: to 1.1 and half visible
  EXPECT_NEAR(d->presentationTransform().a, 1.1f, 0.01f);
  EXPECT_NEAR(d->presentationAlpha(), 0.5f, 0.03f);
  EXPECT_NEAR(c->_dimView()->presentationAlpha(), 0.f, 0.03f);
  run(0.3);  // step_2: in place, and the page dims
  EXPECT_EQ(d->presentationFrame(), Rect(20, 20, 280, 280));
  EXPECT_EQ(c->_dimView()->presentationAlpha(), 0.4f);
  EXPECT_EQ(c->view()->alpha(), 1.f);
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().pixelIs(10, 400, 0xFF999999));  // white under 40 % black
  // The dialog itself is not dimmed.
  EXPECT_TRUE(screen().gl().regionIs(22, 22, 276, 150, BLUE));
  EXPECT_TRUE(screen().gl().regionIs(42, 222, 96, 36, GREEN));
  // The dimming view takes the touches outside the dialog: nothing behind gets them.
  EXPECT_EQ(screen().window().hitTest(Point(10, 400)), c->_dimView());
  EXPECT_TRUE(answers.buttons.empty());
}

TEST_F(ModalTest, GeometryByOrientationAndFullScreen) {
  struct Case {
    int orientation;
    bool fullScreen, workarounds;
    Rect view, dialog;
  };
  const Case cases[] = {
      {1, false, false, Rect(0, 0, 320, 480), Rect(20, 20, 280, 280)},
      {3, false, false, Rect(0, 0, 480, 320), Rect(180, 20, 280, 280)},
      {4, false, false, Rect(0, 0, 480, 320), Rect(180, 20, 280, 280)},
      {1, true, false, Rect(0, 0, 320, 480), Rect(0, 0, 320, 480)},
      {3, true, false, Rect(0, 0, 480, 320), Rect(0, 0, 480, 320)},
      {1, false, true, Rect(0, 0, 320, 480), Rect(20, 20, 280, 280)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.orientation) + (k.fullScreen ? " full" : "") + (k.workarounds ? " workarounds" : ""));
    VTPrivateSession::sharedInstance()->lockToOrientation(k.orientation);
    lang::Ptr<VTModalViewController> c = dialog(k.fullScreen, k.workarounds);
    run(0.4);
    EXPECT_EQ(c->view()->bounds().size, k.view.size);
    EXPECT_EQ(c->_skinnedView()->frame(), k.dialog);
  }
  // With workarounds in landscape the dialog takes its own place, and both views turn.
  VTPrivateSession::sharedInstance()->lockToOrientation(3);
  lang::Ptr<VTModalViewController> c = dialog(false, true);
  run(0.4);
  const ui::AffineTransform device = VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation();
  EXPECT_EQ(c->view()->transform(), device);
  EXPECT_EQ(c->_skinnedView()->transform(), device);
  EXPECT_EQ(c->_skinnedView()->center(), Point(240, 160));  // the middle of (100, 20, 280, 280)
  // Turning back to portrait gives the dialog the portrait frame.
  c->_skinnedView()->setTransform(ui::AffineTransform());
  c->willRotateToInterfaceOrientation(1, 0.3);
  EXPECT_EQ(c->_skinnedView()->frame(), Rect(20, 20, 280, 280));
  EXPECT_EQ(c->view()->bounds().size, ui::Size(320, 480));
}

TEST_F(ModalTest, ButtonIdArrivesOnceAfterTheDialogHasLeft) {
  lang::Ptr<VTModalViewController> c = dialog();
  run(0.4);
  tap(20 + 160 + 10, 20 + 200 + 10);  // "No"
  EXPECT_TRUE(answers.buttons.empty());  // not before the exit
  EXPECT_EQ(c->_pendingButtonId(), "button2");
  run(0.1);
  tap(20 + 20 + 10, 20 + 200 + 10);  // a second press while leaving is ignored
  tap(20 + 160 + 10, 20 + 200 + 10);
  EXPECT_EQ(c->_pendingButtonId(), "button2");
  run(0.1);
  EXPECT_EQ(answers.buttons, std::vector<std::string>{"button2"});
  EXPECT_EQ(c->_dimView()->alpha(), 0.f);
  EXPECT_EQ(c->_skinnedView()->alpha(), 0.f);
  EXPECT_FLOAT_EQ(c->_skinnedView()->transform().a, 2.f);
  run(1.0);
  EXPECT_EQ(answers.buttons.size(), 1u);
  // The owner lets the controller go: its views leave the page.
  c = nullptr;
  EXPECT_TRUE(page->subviews().empty());
}

TEST_F(ModalTest, ControllerReleasedDuringItsExitLivesUntilTheExitEnds) {
  lang::Ptr<VTModalViewController> c = dialog();
  run(0.4);
  tap(60, 230);  // "Yes"
  VTModalViewController* raw = c;
  c = nullptr;  // the owner lets go while it leaves
  EXPECT_EQ(page->subviews().size(), 1u);
  run(0.2);
  EXPECT_EQ(answers.buttons, std::vector<std::string>{"button1"});
  (void)raw;
  run(0.1);
  EXPECT_TRUE(page->subviews().empty());  // gone with its last holder
}

TEST_F(ModalTest, MissingSkinOrTypeNeverLeavesADimViewThatSwallowsTouches) {
  const json elements[] = {json{{"type", "dialog_unknown"}, {"title", "x"}}, json{{"title", "no type"}}};
  for (const json& element : elements) {
    SCOPED_TRACE(element.dump());
    answers.buttons.clear();
    lang::Ptr<VTUIDescription> d = new VTUIDescription(platform::URL(), 10000, 0);
    d->set_mainDataDictionary(json{{"uitype", "x"}, {"uidata", element}});
    const long checks = VTFailedCheckCount();
    lang::Ptr<VTModalViewController> c =
        VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(d, page, false, false);
    ASSERT_TRUE(c);
    c->setDelegate(&answers);
    c->loadView();
    EXPECT_EQ(VTFailedCheckCount(), checks + 1);
    EXPECT_TRUE(page->subviews().empty());
    EXPECT_TRUE(answers.buttons.empty());  // not from inside loadView
    advance(0.0);
    EXPECT_EQ(answers.buttons, std::vector<std::string>{KVTModalButtonCancelled});
  }
  // The theme failed altogether: the same.
  VTTheming::releaseSharedInstance();
  VTTheming::sharedInstance()->setCurrentTheme("missing_theme");
  answers.buttons.clear();
  lang::Ptr<VTModalViewController> c = dialog();
  EXPECT_TRUE(page->subviews().empty());
  advance(0.0);
  EXPECT_EQ(answers.buttons, std::vector<std::string>{KVTModalButtonCancelled});
  // A page without data makes no controller.
  lang::Ptr<VTUIDescription> empty = new VTUIDescription(platform::URL(), 10, 0);
  EXPECT_FALSE(VTModalViewController::initWithUIDescriptionParentViewWorkaroundsFullScreen(empty, page, false, false));
  EXPECT_TRUE(logged("[VTModalViewController] can't start the modal view controller without a complete UI description"));
  EXPECT_FALSE(VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(empty, page, false, &answers));
}

TEST_F(ModalTest, PopupStaysFullyVisibleForThreeSecondsThenSlidesOut) {
  lang::Ptr<VTModalPopupController> p = VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(
      VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody("Achievement", "Well done"), page, false, &answers);
  p->loadView();
  lang::Ptr<ui::View> v = p->view();
  EXPECT_EQ(v->superview(), page.ptr());
  EXPECT_FLOAT_EQ(v->presentationTransform().a, 0.2f);
  EXPECT_FLOAT_EQ(v->presentationAlpha(), 0.2f);
  p = nullptr;  // nobody needs to hold it: it keeps itself through its life

  // Frame by frame (steps of 1/64 s, exact in binary), until the observer hears the end.
  const Rect place(20, 430, 300, 50);
  auto fullyShown = [&] { return v->presentationFrame() == place && v->presentationAlpha() >= 0.99f; };
  double shownSince = -1;
  int frames = 0;
  while (answers.popupEnds.empty() && frames++ < 64 * 10) {
    advance(1.0 / 64);
    if (shownSince < 0 && fullyShown()) shownSince = m_time;
    if (shownSince >= 0 && answers.popupEnds.empty()) {
      ASSERT_TRUE(fullyShown()) << "at " << m_time - shownSince << " s";
      if (frames % 32 == 0) {  // and on the screen, now and then
        screen().drawFrame();
        ASSERT_TRUE(screen().gl().regionIs(20, 430, 300, 50, BLUE));
      }
    }
  }
  ASSERT_GE(shownSince, 0);
  ASSERT_EQ(answers.popupEnds.size(), 1u);
  // In place from the end of its entrance (0.4 s) to the start of its exit: the 3.0 s
  // delay and the two short steps after it.
  EXPECT_GE(answers.popupEnds[0] - shownSince, 3.0);
  EXPECT_LE(answers.popupEnds[0] - shownSince, 3.0 + 0.4 + 4.0 / 64);
  // Told at the start of the slide-out: the popup has not moved yet.
  EXPECT_EQ(v->presentationFrame(), place);
  run(0.25);
  EXPECT_EQ(v->presentationFrame(), Rect(20, 490, 300, 50));  // below the screen
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().regionIs(0, 400, 320, 80, WHITE));
  run(0.1);
  EXPECT_EQ(v->superview(), nullptr);  // gone once its slide-out ended
  EXPECT_TRUE(page->subviews().empty());
}

TEST_F(ModalTest, PopupWithWorkaroundsStartsFullSizeInPortraitAndSmallWhenTurned) {
  lang::Ptr<VTModalPopupController> portrait = VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(
      VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody("T", "B"), page, true, &answers);
  portrait->loadView();
  EXPECT_EQ(portrait->view()->presentationFrame(), Rect(20, 430, 300, 50));
  EXPECT_EQ(portrait->view()->presentationTransform(), ui::AffineTransform());

  VTPrivateSession::sharedInstance()->lockToOrientation(3);
  lang::Ptr<VTModalPopupController> turned = VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(
      VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody("T", "B"), page, true, &answers);
  turned->loadView();
  const ui::AffineTransform device = VTPrivateSession::sharedInstance()->workaroundTransformForCurrentDeviceOrientation();
  EXPECT_EQ(turned->view()->presentationTransform(), device.scaled(0.2f, 0.2f));
  EXPECT_EQ(turned->view()->center(), Point(105, 250));  // the middle of (-45, 225, 300, 50)
  run(0.4);
  EXPECT_EQ(turned->view()->transform(), device);
  // Without workarounds, landscape places it at 180, 270.
  lang::Ptr<VTModalPopupController> plain = VTModalPopupController::initWithUIDescriptionParentViewWorkaroundsObserver(
      VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody("T", "B"), page, false, &answers);
  plain->loadView();
  run(0.4);
  EXPECT_EQ(plain->view()->frame(), Rect(180, 270, 300, 50));
}

TEST_F(ModalTest, WorkaroundDetourShowsThePopupAndLetsBothGo) {
  struct Outer : VTModalPopupObserver {
    int calls = 0;
    void modalPopupFinished(VTModalPopupController*) override { ++calls; }
  } outer;
  lang::Ptr<VTWorkaroundController> w = VTWorkaroundController::initWithParentViewUiDescriptionWorkaroundsObserver(
      page, VTTheming::sharedInstance()->uiDescriptionForPopupWithTitleBody("T", "B"), true, &outer);
  w->loadView();
  VTWorkaroundController* raw = w;
  w = nullptr;  // it keeps itself
  ASSERT_EQ(page->subviews().size(), 1u);
  ui::View* detour = page->subviews()[0];
  EXPECT_EQ(detour->frame(), Rect(10, 10, 1, 1));
  EXPECT_EQ(detour->alpha(), 0.f);
  EXPECT_FALSE(detour->isUserInteractionEnabled());
  run(0.2);
  ASSERT_EQ(page->subviews().size(), 1u);
  EXPECT_NE(page->subviews()[0].ptr(), detour);  // the popup replaced it
  ASSERT_TRUE(raw->_popupController());
  EXPECT_TRUE(raw->_popupController()->_useWorkarounds());
  EXPECT_EQ(raw->_popupController()->_observer(), raw);
  run(4.5);
  EXPECT_TRUE(page->subviews().empty());
  EXPECT_EQ(outer.calls, 0);  // the observer given to the detour is never called
}

}  // namespace
