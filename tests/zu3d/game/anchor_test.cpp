// Anchors set from keywords.
#include "GameTestSupport.h"

#include <game/Anchor.h>

#include <gtest/gtest.h>

using game::Anchor;
using namespace gametest;

namespace {

// One table row: the anchor starts as start, each keyword is applied to it in turn, and the result
// must have the expected vertical and horizontal parts.
struct KeywordCase {
  const char* keywords[2];  // applied in order; null ends the list early
  Anchor start;
  int vertical, horizontal;
};

}  // namespace

TEST(AnchorTest, KeywordsSetOnePartEach) {
  const KeywordCase cases[] = {
      {{"TOP", nullptr}, {Anchor::VPIVOT, Anchor::HPIVOT}, Anchor::TOP, Anchor::HPIVOT},
      {{"VCENTER", nullptr}, {Anchor::TOP, Anchor::LEFT}, Anchor::VCENTER, Anchor::LEFT},
      {{"BOTTOM", nullptr}, {Anchor::TOP, Anchor::RIGHT}, Anchor::BOTTOM, Anchor::RIGHT},
      {{"BASELINE", nullptr}, {Anchor::TOP, Anchor::LEFT}, Anchor::BASELINE, Anchor::LEFT},
      {{"VPIVOT", nullptr}, {Anchor::TOP, Anchor::LEFT}, Anchor::VPIVOT, Anchor::LEFT},
      {{"LEFT", nullptr}, {Anchor::BOTTOM, Anchor::HPIVOT}, Anchor::BOTTOM, Anchor::LEFT},
      {{"HCENTER", nullptr}, {Anchor::VPIVOT, Anchor::HPIVOT}, Anchor::VPIVOT, Anchor::HCENTER},
      {{"RIGHT", nullptr}, {Anchor::TOP, Anchor::LEFT}, Anchor::TOP, Anchor::RIGHT},
      {{"HPIVOT", nullptr}, {Anchor::TOP, Anchor::LEFT}, Anchor::TOP, Anchor::HPIVOT},
      // One keyword of each part, in either order, sets both.
      {{"VCENTER", "RIGHT"}, {Anchor::TOP, Anchor::LEFT}, Anchor::VCENTER, Anchor::RIGHT},
      {{"RIGHT", "VCENTER"}, {Anchor::TOP, Anchor::LEFT}, Anchor::VCENTER, Anchor::RIGHT},
      // Two of one part: the second wins.
      {{"BOTTOM", "TOP"}, {Anchor::VPIVOT, Anchor::HPIVOT}, Anchor::TOP, Anchor::HPIVOT},
      // Null and "" change nothing.
      {{"", nullptr}, {Anchor::VPIVOT, Anchor::HPIVOT}, Anchor::VPIVOT, Anchor::HPIVOT},
      {{"", "LEFT"}, {Anchor::BOTTOM, Anchor::RIGHT}, Anchor::BOTTOM, Anchor::LEFT},
  };
  for (const KeywordCase& c : cases) {
    Anchor a = c.start;
    // The loop runs over the whole two-slot array, so a single-keyword row also passes its
    // trailing null to fromString and checks that the null undoes nothing.
    for (const char* k : c.keywords) a.fromString(k);
    // Printing keywords[0] names the failing row; every row has a non-null first keyword, so the
    // stream never gets a null pointer.
    EXPECT_EQ(a.m_vertical, c.vertical) << c.keywords[0];
    EXPECT_EQ(a.m_horizontal, c.horizontal) << c.keywords[0];
  }
  // Neither part here is any row's start, so this also checks that a null keyword leaves values
  // other than the defaults alone.
  Anchor a(Anchor::BASELINE, Anchor::RIGHT);
  a.fromString(nullptr);
  EXPECT_EQ(a.m_vertical, Anchor::BASELINE);
  EXPECT_EQ(a.m_horizontal, Anchor::RIGHT);
}

TEST(AnchorTest, UnknownKeywordThrowsAndChangesNothing) {
  // The list covers wrong case, surrounding spaces, two keywords run together and a trailing
  // letter, so only an exact, whole uppercase keyword is accepted.
  for (const char* bad : {"top", "Left", "CENTER", "TOP ", " TOP", "TOPLEFT", "VPIVOTX"}) {
    Anchor a(Anchor::BOTTOM, Anchor::HCENTER);
    EXPECT_EQ(thrown<lang::Exception>([&] { a.fromString(bad); }), std::string("Invalid anchor: ") + bad);
    // The throw comes before either part is written: a refused keyword leaves both parts as they
    // were.
    EXPECT_EQ(a.m_vertical, Anchor::BOTTOM);
    EXPECT_EQ(a.m_horizontal, Anchor::HCENTER);
  }
}
