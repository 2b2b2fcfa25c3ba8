// Property animations on the run loop's virtual clock, their stop callbacks, and
// releasing objects after the current turn.

#include <support/UiScreen.h>

#include <ui/Animation.h>
#include <ui/Application.h>
#include <ui/View.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Animation;
using ui::Rect;
using ui::View;

TEST(Animation, ModelChangesAtOnceWhatIsShownMovesOverTheDuration) {
  zutest::UiScreen screen;
  lang::Ptr<View> v = new View(Rect(0, 0, 100, 100));
  std::vector<std::string> stops;
  Animation::beginAnimations("slide");
  Animation::setAnimationDuration(1.0);
  Animation::setAnimationCurve(Animation::LINEAR);
  Animation::setAnimationDidStopCallback([&](const std::string& id, bool finished) {
    stops.push_back(id + (finished ? " finished" : " stopped"));
  });
  v->setFrame(Rect(100, 0, 100, 100));
  v->setAlpha(0.f);
  Animation::commitAnimations();

  // Model values change at commit; only the presentation values move over time.
  EXPECT_EQ(v->frame(), Rect(100, 0, 100, 100));
  EXPECT_EQ(v->alpha(), 0.f);
  // The presentation frame still shows the old frame.
  EXPECT_EQ(v->presentationFrame(), Rect(0, 0, 100, 100));
  EXPECT_TRUE(v->isAnimating());
  screen.advance(0.25);
  // A quarter of one second on a linear curve: x is 0 + 0.25 × 100 = 25, and alpha is 1 - 0.25 × 1
  // = 0.75.
  EXPECT_FLOAT_EQ(v->presentationFrame().origin.x, 25.f);
  EXPECT_FLOAT_EQ(v->presentationAlpha(), 0.75f);
  EXPECT_TRUE(stops.empty());
  screen.advance(0.75);
  // Reaching the full duration runs the callback once, with finished true.
  EXPECT_EQ(stops, std::vector<std::string>{"slide finished"});
  EXPECT_EQ(v->presentationFrame(), Rect(100, 0, 100, 100));
  EXPECT_FALSE(v->isAnimating());
  screen.advance(5.0);
  // Later turns run no callback again.
  EXPECT_EQ(stops.size(), 1u);
}

TEST(Animation, DelayShowsTheOldValueThenAnimatesAndDefaultsApply) {
  zutest::UiScreen screen;
  lang::Ptr<View> v = new View(Rect(0, 0, 10, 10));
  int stops = 0;
  Animation::beginAnimations("later");
  Animation::setAnimationDelay(3.0);
  Animation::setAnimationDidStopCallback([&](const std::string&, bool) { ++stops; });
  v->setAlpha(0.5f);
  Animation::commitAnimations();
  screen.advance(2.9);
  // At 2.9 s the 3 s delay has not passed, so the old alpha is still shown.
  EXPECT_EQ(v->presentationAlpha(), 1.f);
  screen.advance(0.2);  // 0.1 s into the default 0.2 s: half way, on an ease-in-out curve
  EXPECT_NEAR(v->presentationAlpha(), 0.75f, 1e-4);
  EXPECT_EQ(stops, 0);
  // A full default duration more takes the animation past its end.
  screen.advance(Animation::DEFAULT_DURATION);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(v->presentationAlpha(), 0.5f);
}

TEST(Animation, RetargetingStartsFromWhatIsShownAndChangesOutsideBlocksAreImmediate) {
  zutest::UiScreen screen;
  lang::Ptr<View> v = new View(Rect(0, 0, 10, 10));
  Animation::beginAnimations("a");
  Animation::setAnimationDuration(1.0);
  Animation::setAnimationCurve(Animation::LINEAR);
  v->setTransform(ui::AffineTransform::scale(2.f, 2.f));
  Animation::commitAnimations();
  screen.advance(0.5);  // shown: 1.5
  Animation::beginAnimations("b");
  Animation::setAnimationDuration(1.0);
  Animation::setAnimationCurve(Animation::LINEAR);
  v->setTransform(ui::AffineTransform());
  Animation::commitAnimations();
  // The new animation starts from the shown 1.5, not from the model's 2.
  EXPECT_FLOAT_EQ(v->presentationTransform().a, 1.5f);
  screen.advance(0.5);
  // Halfway from 1.5 to 1 on a linear curve gives 1.25.
  EXPECT_FLOAT_EQ(v->presentationTransform().a, 1.25f);

  v->setTransform(ui::AffineTransform::scale(3.f, 3.f));  // outside a block: shown at once
  EXPECT_FLOAT_EQ(v->presentationTransform().a, 3.f);

  // With animations disabled, a change inside a block is shown at once.
  Animation::setAnimationsEnabled(false);
  Animation::beginAnimations("off");
  v->setAlpha(0.2f);
  Animation::commitAnimations();
  Animation::setAnimationsEnabled(true);
  EXPECT_EQ(v->presentationAlpha(), 0.2f);
}

TEST(Animation, StopCallbacksRunFromTheRunLoopNeverInsideCommit) {
  zutest::UiScreen screen;
  int stops = 0;
  Animation::beginAnimations("empty");
  Animation::setAnimationDuration(0.0);
  Animation::setAnimationDidStopCallback([&](const std::string&, bool) { ++stops; });
  Animation::commitAnimations();
  // Even a zero-length animation does not call back during commit.
  EXPECT_EQ(stops, 0);
  // A turn of the run loop with no time passing runs the callback.
  screen.advance(0.0);
  EXPECT_EQ(stops, 1);
  Animation::commitAnimations();  // without an open block: nothing
}

// The destructor sets the caller's flag, which shows when the last reference goes.
class Tracked : public lang::Object {
 public:
  explicit Tracked(bool* gone) : m_gone(gone) {}
  ~Tracked() override { *m_gone = true; }

 private:
  bool* m_gone;
};

TEST(ReleaseLater, ObjectLivesUntilTheNextTurn) {
  zutest::UiScreen screen;
  bool gone = false;
  {
    lang::Ptr<Tracked> t = new Tracked(&gone);
    // releaseLater keeps its own reference, so the object outlives the scope of t.
    ui::releaseLater(t);
  }
  EXPECT_FALSE(gone);
  screen.advance(0.0);
  // The next turn of the run loop drops that reference.
  EXPECT_TRUE(gone);
}

}  // namespace
