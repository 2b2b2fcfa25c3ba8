// Views on the headless screen: drawing order, background colours, alpha, transforms,
// clipping, orientation of the context, autoresizing, recorded drawing, hit testing and
// the responder chain.

#include <support/UiScreen.h>

#include <ui/Canvas.h>
#include <ui/View.h>
#include <ui/ViewController.h>
#include <ui/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Color;
using ui::Point;
using ui::Rect;
using ui::View;

// Opaque ARGB words, used both as background colours and as the pixel values that pixelIs compares
// against.
const std::uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

// Returns a plain view of the given frame filled with an ARGB colour.
lang::Ptr<View> coloured(const Rect& frame, std::uint32_t argb) {
  lang::Ptr<View> v = new View(frame);
  v->setBackgroundColor(Color::fromARGB(argb));
  return v;
}

TEST(ViewDrawing, LaterSubviewsCoverEarlierOnesAndHiddenOnesAreSkipped) {
  zutest::UiScreen screen;
  lang::Ptr<View> back = coloured(Rect(10, 10, 100, 100), RED);
  lang::Ptr<View> front = coloured(Rect(50, 50, 100, 100), GREEN);
  // Because it is placed in front's coordinates, inner covers window pixels 50..70.
  lang::Ptr<View> inner = coloured(Rect(0, 0, 20, 20), BLUE);  // in front's coordinates
  screen.window().addSubview(back);
  screen.window().addSubview(front);
  front->addSubview(inner);
  screen.drawFrame();
  // (20, 20) lies only in back. (100, 100) lies in both back and front, and front was added later,
  // so it wins. (5, 5) lies outside every view, so it stays the cleared black.
  EXPECT_TRUE(screen.gl().pixelIs(20, 20, RED));
  EXPECT_TRUE(screen.gl().pixelIs(100, 100, GREEN));
  EXPECT_TRUE(screen.gl().regionIs(50, 50, 20, 20, BLUE));
  EXPECT_TRUE(screen.gl().pixelIs(5, 5, BLACK));

  front->setHidden(true);  // hides inner too
  screen.drawFrame();
  // (55, 55) was covered by blue over green. With front hidden, back shows there. (120, 120) lies
  // only in front, so it is empty.
  EXPECT_TRUE(screen.gl().pixelIs(55, 55, RED));
  EXPECT_TRUE(screen.gl().pixelIs(120, 120, BLACK));

  front->setHidden(false);
  // Moving back to the end of the subviews draws it last. (100, 100) turns red, while (140, 140),
  // beyond back's edge at 110, stays green.
  screen.window().bringSubviewToFront(back);
  screen.drawFrame();
  EXPECT_TRUE(screen.gl().pixelIs(100, 100, RED));
  EXPECT_TRUE(screen.gl().pixelIs(140, 140, GREEN));
}

TEST(ViewDrawing, AlphaMultipliesDownTheTree) {
  zutest::UiScreen screen;
  lang::Ptr<View> white = coloured(Rect(0, 0, 320, 480), WHITE);
  lang::Ptr<View> dim = coloured(Rect(0, 0, 320, 240), BLACK);
  // Each view's alpha is multiplied by its ancestors' alpha: 0.4 for dim, and 0.4 × 0.5 = 0.2 for
  // child.
  dim->setAlpha(0.4f);
  lang::Ptr<View> child = coloured(Rect(0, 0, 50, 50), BLACK);
  child->setAlpha(0.5f);  // 0.2 in all
  screen.window().addSubview(white);
  screen.window().addSubview(dim);
  dim->addSubview(child);
  screen.drawFrame();
  // White under 40 % black is 60 % white; under 0.4 and then 0.2 more black, 48 %.
  EXPECT_TRUE(screen.gl().pixelIs(100, 100, 0xFF999999));
  // Worked numbers: 255 × 0.6 = 153 = 0x99, and 0.6 × 0.8 = 0.48, with 255 × 0.48 ≈ 122 = 0x7A.
  EXPECT_TRUE(screen.gl().pixelIs(10, 10, 0xFF7A7A7A));
  EXPECT_TRUE(screen.gl().pixelIs(100, 300, WHITE));
  // At alpha zero, dim and its child leave no trace at all.
  dim->setAlpha(0.f);
  screen.drawFrame();
  EXPECT_TRUE(screen.gl().regionIs(0, 0, 320, 480, WHITE));
}

TEST(ViewDrawing, TransformTurnsAndScalesAboutTheCentre) {
  zutest::UiScreen screen;
  lang::Ptr<View> bar = coloured(Rect(100, 200, 100, 20), RED);  // centre (150, 210)
  screen.window().addSubview(bar);
  // A quarter turn about the centre (150, 210) turns 100 × 20 into 20 × 100 around the same point:
  // x 140..160, y 160..260.
  bar->setTransform(ui::AffineTransform::rotation(3.14159265f / 2));
  screen.drawFrame();
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(140, 160, 20, 100));
  // frame reports the transformed bounding box, while bounds keeps the untransformed size.
  EXPECT_EQ(bar->frame(), Rect(140, 160, 20, 100));
  EXPECT_EQ(bar->bounds(), Rect(0, 0, 100, 20));

  bar->setTransform(ui::AffineTransform::scale(0.5f, 0.5f));
  screen.drawFrame();
  // Halving about the same centre gives 50 × 10 around (150, 210): x 125..175, y 205..215.
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(125, 205, 50, 10));
}

TEST(ViewDrawing, WindowPointsStayPortraitWhateverTheContextOrientation) {
  for (gr::Context::OrientationType o :
       {gr::Context::ORIENTATION_PORTRAIT, gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT,
        gr::Context::ORIENTATION_PORTRAIT_UPSIDEDOWN, gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT}) {
    // Labels any failure with the orientation being tried.
    SCOPED_TRACE(o);
    zutest::UiScreen screen(o);
    screen.window().addSubview(coloured(Rect(10, 20, 30, 40), GREEN));
    screen.drawFrame();
    // The same window rect lights the same portrait pixels in every orientation.
    EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(10, 20, 30, 40));
  }
}

TEST(ViewDrawing, ClipsToBoundsCutsSubviewsEvenWhenTurned) {
  zutest::UiScreen screen;
  lang::Ptr<View> box = coloured(Rect(100, 100, 40, 40), BLUE);
  // In box's coordinates wide starts at -20, so it covers window x 80..160 and overhangs box's
  // 100..140 on both sides.
  lang::Ptr<View> wide = coloured(Rect(-20, 10, 80, 10), RED);
  box->addSubview(wide);
  screen.window().addSubview(box);
  screen.drawFrame();
  // Unclipped, the ink is the union of box and wide: x 80..160, and y 100..140 from box.
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(80, 100, 80, 40));
  box->setClipsToBounds(true);
  screen.drawFrame();
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(100, 100, 40, 40));
  // Wide's rows 10..20 in box become window y 110..120, so (101, 115) is wide's red just inside
  // the clip.
  EXPECT_TRUE(screen.gl().pixelIs(101, 115, RED));
  // Turning box a quarter about its centre (120, 120) turns wide's horizontal bar upright, and the
  // clip turns with it.
  box->setTransform(ui::AffineTransform::rotation(3.14159265f / 2));
  screen.drawFrame();
  // A square turned a quarter has the same bounding box, so the clipped ink is unchanged.
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(100, 100, 40, 40));
  EXPECT_TRUE(screen.gl().pixelIs(124, 101, RED));  // the red bar now runs down the box
}

TEST(ViewGeometry, SubviewsFollowTheirSuperviewsSizeByTheirMasks) {
  lang::Ptr<View> parent = new View(Rect(0, 0, 100, 100));
  lang::Ptr<View> fill = new View(Rect(10, 10, 80, 80));
  fill->setAutoresizingMask(View::FLEXIBLE_WIDTH | View::FLEXIBLE_HEIGHT);
  lang::Ptr<View> pinnedRight = new View(Rect(70, 0, 20, 20));
  pinnedRight->setAutoresizingMask(View::FLEXIBLE_LEFT_MARGIN);
  lang::Ptr<View> fixed = new View(Rect(5, 5, 10, 10));
  lang::Ptr<View> centred = new View(Rect(40, 40, 20, 20));
  centred->setAutoresizingMask(View::FLEXIBLE_LEFT_MARGIN | View::FLEXIBLE_RIGHT_MARGIN);
  for (View* v : {fill.ptr(), pinnedRight.ptr(), fixed.ptr(), centred.ptr()}) parent->addSubview(v);

  // Trace: the parent grows by 100 in width and 50 in height. fill takes both: 80 + 100 = 180 and
  // 80 + 50 = 130. pinnedRight's left margin takes the width: 70 + 100 = 170. fixed has no mask
  // and keeps its frame. centred splits the 100 between its two margins: 40 + 50 = 90.
  parent->setFrame(Rect(0, 0, 200, 150));
  EXPECT_EQ(fill->frame(), Rect(10, 10, 180, 130));
  EXPECT_EQ(pinnedRight->frame(), Rect(170, 0, 20, 20));
  EXPECT_EQ(fixed->frame(), Rect(5, 5, 10, 10));
  EXPECT_EQ(centred->frame(), Rect(90, 40, 20, 20));
}

// Counts its drawings; draws a fill of its colour.
class CountingView : public View {
 public:
  using View::View;
  // Counts calls of drawRect, not frames.
  int draws = 0;
  void drawRect(ui::Canvas& canvas, const Rect& rect) override {
    ++draws;
    // Fills exactly the rect it is asked to redraw.
    canvas.fillRect(rect, Color::fromARGB(RED));
  }
};

TEST(ViewDrawing, DrawRectRunsOncePerRedrawRequestNotPerFrame) {
  zutest::UiScreen screen;
  lang::Ptr<CountingView> v = new CountingView(Rect(0, 0, 10, 10));
  screen.window().addSubview(v);
  // Three frames but only one draw: the first drawing is kept and replayed.
  for (int i = 0; i < 3; ++i) screen.drawFrame();
  EXPECT_EQ(v->draws, 1);
  EXPECT_TRUE(screen.gl().pixelIs(5, 5, RED));  // replayed in every frame
  v->setNeedsDisplay();
  // Two requests before the next frame are merged into one redraw.
  v->setNeedsDisplay();
  screen.drawFrame();
  screen.drawFrame();
  EXPECT_EQ(v->draws, 2);
  // A plain view stretches what it drew when it grows; it is not drawn again.
  v->setFrame(Rect(0, 0, 20, 20));
  screen.drawFrame();
  EXPECT_EQ(v->draws, 2);
  // The kept drawing is stretched to the new 20 × 20 size.
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 100, 100), BLACK), Rect(0, 0, 20, 20));
  v->setHidden(true);
  // The request is still pending, but a hidden view is skipped, so draws stays at 2.
  v->setNeedsDisplay();
  screen.drawFrame();
  EXPECT_EQ(v->draws, 2);  // hidden views are not drawn
}

// Records the touches that reach it.
class TouchLog : public View {
 public:
  // handles decides whether the touch stops here. When it is false, the base View handlers run,
  // which the tests expect to pass the touch to the superview.
  TouchLog(const Rect& frame, std::vector<std::string>* log, const char* name, bool handles)
      : View(frame), m_log(log), m_name(name), m_handles(handles) {}
  void touchesBegan(const ui::TouchList& touches) override {
    // The touch's location is given in this view's own coordinates.
    const Point p = touches.front()->locationInView(this);
    m_log->push_back(m_name + " began " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    if (!m_handles) View::touchesBegan(touches);
  }
  void touchesEnded(const ui::TouchList& touches) override {
    m_log->push_back(m_name + " ended");
    if (!m_handles) View::touchesEnded(touches);
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  bool m_handles;
};

TEST(ViewTouches, DeepestVisibleViewGetsTheTouchAndPassesItUp) {
  zutest::UiScreen screen;
  std::vector<std::string> log;
  // Window layout: outer at 100..200, inner at 110..160, and off at 110..120, which covers (112,
  // 113). Off takes no touches.
  lang::Ptr<TouchLog> outer = new TouchLog(Rect(100, 100, 100, 100), &log, "outer", true);
  lang::Ptr<TouchLog> inner = new TouchLog(Rect(10, 10, 50, 50), &log, "inner", false);
  lang::Ptr<TouchLog> off = new TouchLog(Rect(0, 0, 10, 10), &log, "off", true);
  outer->addSubview(inner);
  inner->addSubview(off);
  off->setUserInteractionEnabled(false);  // passed over by hit testing
  screen.window().addSubview(outer);

  // (112, 113) is (2, 3) in inner and (12, 13) in outer. Inner logs the touch and passes it up,
  // and outer takes it.
  EXPECT_TRUE(screen.window().touchBegan(1, Point(112, 113)));
  EXPECT_TRUE(screen.window().touchEnded(1, Point(250, 250)));  // ends where it began: inner
  // Each phase reaches the hit view first and then its superview.
  EXPECT_EQ(log, (std::vector<std::string>{"inner began 2,3", "outer began 12,13", "inner ended", "outer ended"}));
  log.clear();

  // Nothing of the interface there: the touch is the game's.
  EXPECT_FALSE(screen.window().touchBegan(2, Point(5, 5)));
  // Ending a touch the window never took also returns false, so the game keeps it.
  EXPECT_FALSE(screen.window().touchEnded(2, Point(5, 5)));
  EXPECT_TRUE(log.empty());

  // A view whose controller is its next responder passes touches to the controller.
  inner->setHidden(true);
  // With inner hidden, outer is hit directly and keeps the touch itself.
  EXPECT_TRUE(screen.window().touchBegan(3, Point(112, 113)));
  EXPECT_EQ(log, std::vector<std::string>{"outer began 12,13"});
  // The window counts a touch from began until it ends or is cancelled.
  EXPECT_EQ(screen.window().activeTouchCount(), 1u);
  screen.window().touchCancelled(3, Point(0, 0));
  EXPECT_EQ(screen.window().activeTouchCount(), 0u);
}

TEST(ViewTouches, HitTestingFollowsTransformsAndSkipsFadedViews) {
  zutest::UiScreen screen;
  std::vector<std::string> log;
  lang::Ptr<TouchLog> bar = new TouchLog(Rect(100, 200, 100, 20), &log, "bar", true);
  bar->setTransform(ui::AffineTransform::rotation(3.14159265f / 2));  // now 20 x 100 at 140, 160
  screen.window().addSubview(bar);
  // (110, 210) was inside the unturned bar but is outside the turned one, so nothing is hit.
  EXPECT_FALSE(screen.window().touchBegan(1, Point(110, 210)));
  // (145, 165) lies inside the turned bar's frame, x 140..160 and y 160..260.
  EXPECT_TRUE(screen.window().touchBegan(2, Point(145, 165)));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "bar began 5,15");  // a quarter turn: window y runs along the bar's x
  // At an alpha this low the view is passed over by hit testing, as the false return below shows.
  bar->setAlpha(0.005f);
  EXPECT_FALSE(screen.window().touchBegan(3, Point(145, 165)));
}

class Controller : public ui::ViewController {
 public:
  // Set by the test before any touch arrives.
  std::vector<std::string>* log;
  void touchesBegan(const ui::TouchList&) override { log->push_back("controller"); }
};

TEST(ViewTouches, ControllerIsItsViewsNextResponder) {
  zutest::UiScreen screen;
  std::vector<std::string> log;
  lang::Ptr<Controller> c = new Controller;
  c->log = &log;
  View* v = c->view();  // loadView makes a screen-sized plain view
  EXPECT_EQ(v->frame(), Rect(0, 0, 320, 480));
  // The controller sits between its view and the window in the responder chain.
  EXPECT_EQ(v->nextResponder(), c.ptr());
  screen.window().addSubview(v);
  EXPECT_EQ(c->nextResponder(), &screen.window());
  // (10, 10) hits the plain view, which does not take the touch, so it reaches the controller.
  screen.window().touchBegan(1, Point(10, 10));
  EXPECT_EQ(log, std::vector<std::string>{"controller"});
}

TEST(ViewHierarchy, ViewsLiveWhileHeldAndTagsAreFound) {
  lang::Ptr<View> root = new View(Rect(0, 0, 10, 10));
  // A raw pointer: after addSubview, root's subview list holds the only reference, as the count of
  // 1 shows.
  View* child = new View(Rect(0, 0, 1, 1));
  child->setTag(3001);
  root->addSubview(child);
  EXPECT_EQ(child->references(), 1);
  EXPECT_EQ(root->viewWithTag(3001), child);
  EXPECT_EQ(root->viewWithTag(7), nullptr);
  lang::Ptr<View> other = new View(Rect(0, 0, 1, 1));
  other->addSubview(child);  // moves
  EXPECT_TRUE(root->subviews().empty());
  EXPECT_EQ(child->superview(), other.ptr());
  // keep adds a second reference, so the removal below releases the superview's reference without
  // destroying child.
  lang::Ptr<View> keep = child;
  child->removeFromSuperview();
  EXPECT_EQ(child->references(), 1);
  EXPECT_EQ(child->superview(), nullptr);
  // A view cannot become its own ancestor's subview.
  child->addSubview(other);
  other->addSubview(child);
  EXPECT_EQ(child->superview(), nullptr);
}

}  // namespace

namespace {

// The game's 2D state is filled with scale, translation, rotation, clip and alpha values. The
// window's draw is expected to ignore all of them.
TEST(ViewDrawing, TheGamesRenderStateDoesNotLeakIntoTheInterface) {
  zutest::UiScreen screen;
  screen.window().addSubview(coloured(Rect(10, 20, 30, 40), GREEN));
  gr::RenderState2D& state = screen.context().getRenderState2D();
  state.scale = math::float2(2.f, 3.f);
  state.translation = math::float2(50.f, 60.f);
  state.rotation = {0.f, 1.f, -1.f, 0.f};
  state.clip = gr::Rect(0, 0, 5, 5);
  state.alpha = 0.25f;
  screen.drawFrame();
  EXPECT_EQ(screen.inkBounds(Rect(0, 0, 320, 480), BLACK), Rect(10, 20, 30, 40));
  EXPECT_TRUE(screen.gl().regionIs(10, 20, 30, 40, GREEN));
}

TEST(ViewControllers, PresentSlidesAModalControllerOverTheWindowAndDismissLetsItGo) {
  zutest::UiScreen screen;
  lang::Ptr<ui::ViewController> root = new ui::ViewController;
  screen.window().addSubview(root->view());
  bool gone = false;
  // Sets *gone when it is destroyed, so the test can see exactly when the modal is released.
  struct Modal : ui::ViewController {
    bool* gone;
    ~Modal() override { *gone = true; }
  };
  {
    // The test's own reference ends with this block, so from here on only root and the
    // presentation keep modal alive.
    lang::Ptr<Modal> modal = new Modal;
    modal->gone = &gone;
    root->presentModalViewController(modal, true);
    EXPECT_EQ(root->modalViewController(), modal.ptr());
    EXPECT_EQ(modal->parentViewController(), root.ptr());
    EXPECT_EQ(modal->view()->superview(), &screen.window());
    // Animated presentation starts one screen height below the window, at y 480.
    EXPECT_EQ(modal->view()->presentationFrame(), Rect(0, 480, 320, 480));
  }
  // 0.3 s is enough for the slide in to finish.
  screen.advance(0.3);
  EXPECT_EQ(root->modalViewController()->view()->presentationFrame(), Rect(0, 0, 320, 480));
  root->modalViewController()->dismissModalViewController(true);  // asked of the presented one
  EXPECT_EQ(root->modalViewController(), nullptr);
  EXPECT_FALSE(gone);  // held until it has slid away
  screen.advance(0.3);
  // Once the slide away finishes, the modal is released and its view leaves the window, leaving
  // only root's view.
  EXPECT_TRUE(gone);
  EXPECT_EQ(screen.window().subviews().size(), 1u);
}

}  // namespace
