#include <lang/GlobalStorage.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

namespace {

// Counts its own destructions so the tests can see exactly when the last holder let go.
struct Tracked : lang::Object {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

// Keeps another object alive through a member pointer.
struct Owner : Tracked {
  Owner(int* deaths, Tracked* held) : Tracked(deaths), held(held) {}
  lang::Ptr<Tracked> held;
};

TEST(Object, LastPtrToLetGoDeletesTheObject) {
  int deaths = 0;
  Tracked* o = new Tracked(&deaths);
  EXPECT_EQ(o->references(), 0);
  {
    lang::Ptr<Tracked> a(o);
    EXPECT_EQ(o->references(), 1);
    {
      lang::Ptr<Tracked> b(a);
      EXPECT_EQ(o->references(), 2);
    }
    EXPECT_EQ(o->references(), 1);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(Object, CountIsNeverCopiedOrAssigned) {
  int deaths = 0;
  lang::Ptr<Tracked> p1(new Tracked(&deaths)), p2(p1), p3(p1);
  ASSERT_EQ(p1->references(), 3);

  lang::Ptr<Tracked> copy(new Tracked(*p1));
  EXPECT_EQ(copy->references(), 1);  // started at 0, then counted by its own Ptr
  EXPECT_EQ(p1->references(), 3);

  // Assigning one object to another must not hand over the source's count: the
  // target's own holders are unchanged.
  *copy = *p1;
  EXPECT_EQ(copy->references(), 1);
  EXPECT_EQ(p1->references(), 3);
  copy = nullptr;
  EXPECT_EQ(deaths, 1);
}

TEST(Object, SelfAssignmentKeepsTheObjectAlive) {
  int deaths = 0;
  lang::Ptr<Tracked> p(new Tracked(&deaths));
  lang::Ptr<Tracked>& alias = p;
  p = alias;
  EXPECT_EQ(p->references(), 1);
  p = p.ptr();
  EXPECT_EQ(p->references(), 1);
  EXPECT_EQ(deaths, 0);
}

TEST(Object, AssignmentCountsTheNewPointeeBeforeReleasingTheOld) {
  // B is kept alive only by A. Assigning B to the last Ptr of A deletes A, which
  // releases A's hold on B; B must already carry the new reference by then.
  int deaths = 0;
  Tracked* b = new Tracked(&deaths);
  lang::Ptr<Tracked> p(new Owner(&deaths, b));
  ASSERT_EQ(b->references(), 1);
  p = b;
  EXPECT_EQ(deaths, 1);  // A only
  EXPECT_EQ(b->references(), 1);
  p = nullptr;
  EXPECT_EQ(deaths, 2);
}

TEST(Object, NullPtrHoldsNothing) {
  lang::Ptr<Tracked> p;
  EXPECT_TRUE(p.ptr() == nullptr);
  Tracked* raw = p;
  EXPECT_EQ(raw, nullptr);
  lang::Ptr<Tracked> q(p);
  q = p;  // releasing and assigning null must not touch anything
  EXPECT_TRUE(q.ptr() == nullptr);
}

TEST(Object, PtrsMadeSeparatelyFromOneRawPointerAddUp) {
  int deaths = 0;
  Tracked* o = new Tracked(&deaths);
  auto* first = new lang::Ptr<Tracked>(o);
  lang::Ptr<Tracked> second(o);
  EXPECT_EQ(o->references(), 2);
  delete first;
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(o->references(), 1);
}

TEST(Object, DeletionThroughBasePointerRunsTheDerivedDestructor) {
  int deaths = 0;
  {
    lang::Ptr<lang::Object> p(new Tracked(&deaths));
    lang::Ptr<lang::Object> upcast = lang::Ptr<Tracked>(new Tracked(&deaths));
  }
  EXPECT_EQ(deaths, 2);
}

TEST(GlobalStorage, OnlyTheCoreSlotIsFilledAndItIsCreatedOnce) {
  // No scene graph or application exists in the core's tests.
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_hgr, nullptr);
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_app, nullptr);
  lang::String s("fills the core slot");
  lang::lang_Globals* g = lang::GlobalStorage::sm_instance.m_lang;
  ASSERT_NE(g, nullptr);
  lang::String t("again");
  EXPECT_EQ(lang::GlobalStorage::sm_instance.m_lang, g);
}

}  // namespace
