// Page descriptions: accessors with their checks, cache control, sign-in links and
// prefetching.

#include "../VeltraTestFixture.h"

#include <system/HTTP/VTFetchManager.h>
#include <system/ServerData/VTUIDescription.h>
#include <system/VTLog.h>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using zutest::VeltraTest;

// Supplies a page builder and a sample payload shaped to hit each accessor's bounds and shape
// checks.
class UIDescriptionTest : public VeltraTest {
 protected:
  // Makes a page for page.vuid with priority 100 and the given dictionary as its payload; nothing
  // is fetched.
  lang::Ptr<VTUIDescription> page(const json& data) {
    lang::Ptr<VTUIDescription> p = new VTUIDescription(url("page.vuid"), 100, 0);
    p->set_mainDataDictionary(data);
    return p;
  }
  const json m_data = {{"title", "Profile"},
                       {"cache", "basedata"},
                       {"uidata", {{"type", "globalnav"}}},
                       {"groups",
                        {{{"title", "First"},
                          {"items", {{{"type", "onelinetext"}, {"href", "a.vuid"}}, {{"type", "button"}, {"href", "veltra://activateui"}}}}},
                         {{"title", "Empty"}},
                         "not a group"}}};
};

TEST_F(UIDescriptionTest, AccessorsAnswerAndCheckTheirIndices) {
  lang::Ptr<VTUIDescription> p = page(m_data);
  // The bare string entry is counted, giving 3.
  EXPECT_EQ(p->numberOfGroups(), 3);
  EXPECT_EQ(p->itemsInGroup(0), 2);
  EXPECT_EQ(p->itemsInGroup(1), 0);
  EXPECT_EQ(p->titleForGroup(0).value(), "First");
  // The arguments are item first, then group: this is item 1 of group 0.
  EXPECT_EQ((*p->elementForItemInGroup(1, 0))["href"], "veltra://activateui");
  EXPECT_EQ(p->elementTypeForItemInGroup(0, 0).value(), "onelinetext");
  EXPECT_EQ((*p->flatUIElement())["type"], "globalnav");
  EXPECT_EQ(p->viewTitle().value(), "Profile");

  // Each call is out of range or reaches the non-object group; it must answer its fallback and add
  // exactly one failed check, whose text is the last log line after the "Veltra: " prefix.
  struct Case {
    std::function<bool()> fallback;  // the call; true when it answered its fallback
    const char* check;
  } cases[] = {
      {[&] { return p->itemsInGroup(3) == 0; }, "[VTUIDescription] itemsInGroup out of bounds"},
      {[&] { return p->itemsInGroup(-1) == 0; }, "[VTUIDescription] itemsInGroup out of bounds"},
      {[&] { return p->itemsInGroup(2) == 0; }, "[VTUIDescription] no group in itemsInGroup 2"},
      {[&] { return !p->titleForGroup(9); }, "[VTUIDescription] titleForGroup out of bounds"},
      {[&] { return !p->titleForGroup(2); }, "[VTUIDescription] no group in titleForGroup 2"},
      {[&] { return !p->elementForItemInGroup(0, 5); }, "[VTUIDescription] elementForItem out of bounds (group)"},
      {[&] { return !p->elementForItemInGroup(2, 0); }, "[VTUIDescription] elementForItem out of bounds (item)"},
      {[&] { return !p->elementForItemInGroup(0, 2); }, "[VTUIDescription] no group in elementForItem 2"},
      {[&] { return !p->elementTypeForItemInGroup(0, 3); }, "[VTUIDescription] elementTypeForItem out of bounds (group)"},
      {[&] { return !p->elementTypeForItemInGroup(7, 0); }, "[VTUIDescription] elementTypeForItem out of bounds (item)"},
  };
  // Negative indices are handled as out of bounds like any index past the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const long checks = VTFailedCheckCount();
    EXPECT_TRUE(c.fallback());
    EXPECT_EQ(VTFailedCheckCount(), checks + 1);
    EXPECT_EQ(log().back(), std::string("Veltra: ") + c.check);
  }

  // Item 0 of group 0 is removed, leaving 1; item 4 does not exist, so the next call changes
  // nothing.
  p->removeElementForItemInGroup(0, 0);
  EXPECT_EQ(p->itemsInGroup(0), 1);
  p->removeElementForItemInGroup(4, 0);  // out of bounds: nothing removed
  EXPECT_EQ(p->itemsInGroup(0), 1);
}

// With no payload, most accessors answer their fallback silently; only elementForItem,
// elementTypeForItem and flatUIElement count a failed check.
TEST_F(UIDescriptionTest, WithoutPayload) {
  lang::Ptr<VTUIDescription> p = page(json());
  const long checks = VTFailedCheckCount();
  EXPECT_EQ(p->numberOfGroups(), 0);
  EXPECT_EQ(p->itemsInGroup(0), 0);
  EXPECT_FALSE(p->titleForGroup(0));
  EXPECT_FALSE(p->viewTitle());
  EXPECT_FALSE(p->isCacheControlMutable());
  EXPECT_FALSE(p->containsActivateUi());
  // None of the six calls above added a failed check.
  EXPECT_EQ(VTFailedCheckCount(), checks);
  EXPECT_FALSE(p->elementForItemInGroup(0, 0));
  EXPECT_TRUE(logged("[VTUIDescription] no main dictionary on elementForItem"));
  EXPECT_FALSE(p->elementTypeForItemInGroup(0, 0));
  EXPECT_TRUE(logged("[VTUIDescription] no main dictionary on elementTypeForItem"));
  EXPECT_FALSE(p->flatUIElement());
  // The three calls between the two counts add one failed check each.
  EXPECT_EQ(VTFailedCheckCount(), checks + 3);
  // A payload without "groups" is logged, unlike having no payload at all.
  EXPECT_EQ(page({{"title", "x"}})->numberOfGroups(), 0);
  EXPECT_TRUE(logged("[VTUIDescription] no groups in numberOfGroups"));
}

// The cache value is a set of space-separated words, and each predicate tests for its own.
TEST_F(UIDescriptionTest, CacheControlWords) {
  struct Case {
    const char* cache;
    bool initial, isMutable, nav, noCache;
  } cases[] = {
      {"basedata", true, false, false, false},
      {"mutable", false, true, false, false},
      {"no_cache", false, true, false, true},
      {"basedata mutable", true, true, false, false},
      {"update_global_nav", false, false, true, false},
  };
  for (const Case& c : cases) {
    lang::Ptr<VTUIDescription> p = page({{"cache", c.cache}});
    EXPECT_EQ(p->isCacheControlInitial(), c.initial) << c.cache;
    EXPECT_EQ(p->isCacheControlMutable(), c.isMutable) << c.cache;
    EXPECT_EQ(p->isCacheControlUpdateGlobalNav(), c.nav) << c.cache;
    EXPECT_EQ(p->isCacheControlNoCache(), c.noCache) << c.cache;
  }
  // A payload with no "cache" key answers false and logs which predicate was asked.
  lang::Ptr<VTUIDescription> none = page({{"title", "x"}});
  EXPECT_FALSE(none->isCacheControlMutable());
  EXPECT_TRUE(logged("[VTUIDescription] no cache control in dict on isCacheControlMutable"));
  EXPECT_FALSE(none->isCacheControlInitial());
  EXPECT_TRUE(logged("[VTUIDescription] no cache control in dict on isCacheControlInitial"));
}

TEST_F(UIDescriptionTest, ContainsActivateUi) {
  // The sample payload's bare string group does not stop the search from finding the link.
  EXPECT_TRUE(page(m_data)->containsActivateUi());
  json guest = {{"groups", {{{"items", {{{"href", "veltra://activateuiasguest"}}}}}}}};
  EXPECT_TRUE(page(guest)->containsActivateUi());
  // "deactivateui" contains "activateui", yet is not matched, so the test is not a plain substring
  // search.
  json other = {{"groups", {{{"items", {{{"href", "veltra://deactivateui"}}}}}}}};
  EXPECT_FALSE(page(other)->containsActivateUi());
}

// Only items with both an href and a prefetch value are queued, at the base priority plus that
// value; links already queued and fresh this session are left alone, and a second pass adds
// nothing.
TEST_F(UIDescriptionTest, PrefetchQueuesLinksOnceAndSkipsFreshOnes) {
  startSession();
  const json data = {{"groups",
                      {{{"items",
                         {{{"href", "one.vuid"}, {"prefetch", 3}},
                          {{"href", "two.vuid"}, {"prefetch", 1.9}},
                          {{"prefetch", 2}},               // no href: nothing to fetch
                          {{"href", "three.vuid"}}}}}}}};  // no prefetch
  VTFetchManager* fetch = VTFetchManager::sharedInstance();
  lang::Ptr<VTUIDescription> fresh = new VTUIDescription(url("two.vuid"), 0, 0);
  fresh->set_freshThisSession(true);
  // Registers two.vuid with the fetch manager before the prefetch pass.
  fetch->queueServerDataForPost(fresh);  // known to the queue, downloaded this run
  page(data)->queuePrefetchItemsWithBasePriority(100);
  // The queue holds two entries: the fresh two.vuid and the new one.vuid.
  ASSERT_EQ(fetch->_fetchQueue().size(), 2u);
  const VTAbstractServerData* one = fetch->serverDataForURL(url("one.vuid"));
  ASSERT_TRUE(one);
  // Base 100 plus the item's prefetch 3 gives 103.
  EXPECT_EQ(one->_fetchPriority(), 103);
  // The queued two.vuid is still the fresh record; the prefetch pass did not replace it.
  EXPECT_EQ(fetch->serverDataForURL(url("two.vuid")), fresh.ptr());
  EXPECT_FALSE(fetch->serverDataForURL(url("three.vuid")));
  page(data)->queuePrefetchItemsWithBasePriority(100);
  EXPECT_EQ(fetch->_fetchQueue().size(), 2u);
  // Drains the queued work so nothing is left running when the test ends.
  runUntilIdle();
}

}  // namespace
