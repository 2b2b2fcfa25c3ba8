// Chained hash tables: buckets and chains, growth, misses, assignment, the lifetime
// of values and iteration, and a randomised run against a model of the layout.
#include <lang/HashTable.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "support/Messages.h"

namespace {

using lang::String;

using zutest::text;

template <class K, class V>
std::vector<K> keysOf(lang::Hashtable<K, V>& t) {
  std::vector<K> keys;
  lang::HashtableIterator<K, V> it(t);
  while (it.next()) keys.push_back(it.key());
  return keys;
}

std::vector<std::string> stringKeysOf(lang::Hashtable<String, int>& t) {
  std::vector<std::string> keys;
  lang::HashtableIterator<String, int> it(t);
  while (it.next()) keys.push_back(text(it.key()));
  return keys;
}

// Hash of the text computed independently of lang::String: bytes taken as signed.
int referenceHash(const std::string& s) {
  std::uint32_t h = 0;
  for (char c : s) h = 31u * h + std::uint32_t(std::int32_t(static_cast<signed char>(c)));
  return int(h);
}

int bucketOf(const std::string& s, int cap) { return int((std::uint32_t(referenceHash(s)) & 0x7FFFFFFFu) % std::uint32_t(cap)); }

TEST(Hashtable, CapacityLadder) {
  const std::pair<int, int> cases[] = {{0, 37},         {36, 37},          {37, 67},         {66, 67},
                                       {130, 131},      {131, 257},        {1031, 2053},     {65542, 65543},
                                       {65543, 129403}, {129403, 258807},  {258807, 388211}, {129404, 258807},
                                       {-5, 37},        {2147483647, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(lang::Hashtable_getLargerInt(c.first), c.second) << c.first;
}

TEST(Hashtable, NewTableHoldsNothingAndReadsAllocateNothing) {
  lang::Hashtable<String, int> t;
  EXPECT_EQ(t.capacity(), 0);
  EXPECT_EQ(t.size(), 0);
  EXPECT_EQ(t.get("x"), 0);
  EXPECT_FALSE(t.containsKey("x"));
  t.remove("x");
  EXPECT_EQ(t.capacity(), 0);
  EXPECT_TRUE(stringKeysOf(t).empty());
  lang::HashtableIterator<String, int> it(t);
  EXPECT_FALSE(it.next());
  EXPECT_FALSE(it.next());
}

TEST(Hashtable, FirstIndexingAllocates37BucketsAndInserts) {
  lang::Hashtable<String, int> t;
  const int v = t["only read"];
  EXPECT_EQ(v, 0);
  EXPECT_EQ(t.capacity(), 37);
  EXPECT_EQ(t.size(), 1);
  EXPECT_TRUE(t.containsKey("only read"));
}

TEST(Hashtable, KeyHashingAndBuckets) {
  EXPECT_EQ(lang::Hash<unsigned int>()(0x80000005u), int(0x80000005u));
  EXPECT_EQ(lang::Hash<short>()(short(-1)), -1);
  EXPECT_EQ(lang::Hash<String>()("abc"), 96354);
  EXPECT_EQ(lang::Hash<String>()(String()), 0);

  // 2^31 + 5 shares bucket 5 with 5: the first placed keeps the bucket's own pair.
  lang::Hashtable<unsigned int, int> u;
  for (unsigned int k : {6u, 0x80000005u, 4u, 5u}) u[k] = 1;
  EXPECT_EQ(keysOf(u), (std::vector<unsigned int>{4u, 0x80000005u, 5u, 6u}));

  // -1 falls into bucket 21 (0x7FFFFFFF mod 37), ahead of 21 placed after it.
  lang::Hashtable<short, int> s;
  for (short k : {short(22), short(-1), short(20), short(21)}) s[k] = 1;
  EXPECT_EQ(keysOf(s), (std::vector<short>{20, -1, 21, 22}));

  // "abc" is in bucket 6: between keys 5 and 7 of a table whose other keys are "b..".
  ASSERT_EQ(bucketOf("abc", 37), 6);
  lang::Hashtable<String, int> t;
  std::vector<std::string> around;
  for (int i = 0; around.size() < 2; ++i) {
    const std::string k = "k" + std::to_string(i);
    if (bucketOf(k, 37) == 5 && (around.empty() || bucketOf(around[0], 37) != 5)) around.insert(around.begin(), k);
    if (bucketOf(k, 37) == 7 && (around.empty() || bucketOf(around.back(), 37) != 7)) around.push_back(k);
  }
  t[around[1].c_str()] = 1;
  t["abc"] = 1;
  t[around[0].c_str()] = 1;
  EXPECT_EQ(stringKeysOf(t), (std::vector<std::string>{around[0], "abc", around[1]}));
}

TEST(Hashtable, SameBucketChainAndReuseOfTheHeadAfterRemoval) {
  // k1, k2, k3 of bucket 5 and k4 of bucket 2, at capacity 37.
  lang::Hashtable<unsigned int, int> t;
  const unsigned int k1 = 5, k2 = 42, k3 = 79, k4 = 2, k5 = 116;
  for (unsigned int k : {k1, k2, k3, k4}) t[k] = int(k);
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{k4, k1, k3, k2}));
  EXPECT_EQ(t.overflowCount(), 2);

  t.remove(k1);
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{k4, k3, k2}));
  EXPECT_FALSE(t.containsKey(k1));
  EXPECT_EQ(t.size(), 3);
  t[k5] = int(k5);
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{k4, k5, k3, k2}));
  EXPECT_EQ(t.overflowCount(), 2);  // the head was refilled, nothing linked

  // Removing a linked pair frees it; the next key is linked second again.
  t.remove(k3);
  t[k1] = 1;
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{k4, k5, k1, k2}));
  EXPECT_EQ(t.overflowCount(), 3);
  EXPECT_EQ(t.get(k2), int(k2));
  EXPECT_EQ(t.get(k5), int(k5));
}

TEST(Hashtable, GrowthBeforeTheLookupReplacesChains) {
  // AaAa, AaBB and BBAa share one hash: bucket 0 at 37, bucket 36 at 67.
  const char* same[] = {"AaAa", "AaBB", "BBAa"};
  for (const char* k : same) {
    ASSERT_EQ(bucketOf(k, 37), 0);
    ASSERT_EQ(bucketOf(k, 67), 36);
  }
  lang::Hashtable<String, int> t;
  for (const char* k : same) t[k] = 1;
  EXPECT_EQ(stringKeysOf(t), (std::vector<std::string>{"AaAa", "BBAa", "AaBB"}));

  std::vector<std::string> others;
  for (int i = 0; others.size() < 23; ++i) {
    const std::string k = "key" + std::to_string(i);
    if (bucketOf(k, 37) != 0 && bucketOf(k, 67) != 36) others.push_back(k);
  }
  for (const std::string& k : others) t[k.c_str()] = 2;
  EXPECT_EQ(t.size(), 26);
  EXPECT_EQ(t.capacity(), 37);

  // At 26 entries any indexing grows first, also for a present key.
  t["AaAa"] = 3;
  EXPECT_EQ(t.capacity(), 67);
  EXPECT_EQ(t.size(), 26);
  std::vector<std::string> order = stringKeysOf(t);
  order.erase(std::remove_if(order.begin(), order.end(), [](const std::string& k) { return k.compare(0, 3, "key") == 0; }),
              order.end());
  EXPECT_EQ(order, (std::vector<std::string>{"AaAa", "AaBB", "BBAa"}));
  EXPECT_EQ(t.get("AaAa"), 3);
  EXPECT_EQ(t.get("BBAa"), 1);

  // Limit 50 at 67: 49 entries fit, the next indexing grows to 131.
  for (int i = 0; t.size() < 49; ++i) t[("more" + std::to_string(i)).c_str()] = 4;
  EXPECT_EQ(t.capacity(), 67);
  t["AaAa"];
  EXPECT_EQ(t.capacity(), 131);
}

TEST(Hashtable, IndexingWithAKeyThatTheGrowthFrees) {
  lang::Hashtable<String, int> t;
  for (int i = 0; i < 26; ++i) t[("name" + std::to_string(i)).c_str()] = i;
  lang::HashtableIterator<String, int> it(t);
  ASSERT_TRUE(it.next());
  const std::string first = text(it.key());
  const int value = it.value();
  t[it.key()] += 100;  // the key refers into a pair that the growth frees
  EXPECT_EQ(t.capacity(), 67);
  EXPECT_EQ(t.get(first.c_str()), value + 100);
  EXPECT_EQ(t.size(), 26);
}

TEST(Hashtable, RefillAfterClearRunsBackwardsThroughEachChain) {
  lang::Hashtable<unsigned int, int> t;
  for (unsigned int k : {5u, 42u, 79u, 3u}) t[k] = 1;  // chain 5, 79, 42
  const int overflow = t.overflowCount();
  t.clear();
  EXPECT_EQ(t.size(), 0);
  EXPECT_EQ(t.capacity(), 37);
  EXPECT_TRUE(keysOf(t).empty());
  EXPECT_FALSE(t.containsKey(5u));

  // The third pair, then the second: reverse order, and no pair allocated.
  t[116u] = 1;
  t[153u] = 1;
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{153u, 116u}));
  t[190u] = 1;
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{190u, 153u, 116u}));
  EXPECT_EQ(t.overflowCount(), overflow);
}

TEST(Hashtable, MissesPrepareAPairWithoutChangingAnything) {
  lang::Hashtable<unsigned int, int> t;
  t[5u] = 50;
  t[42u] = 420;  // chain 5, 42
  EXPECT_EQ(t.overflowCount(), 1);
  const lang::Hashtable<unsigned int, int>& ct = t;

  EXPECT_EQ(ct.get(79u), 0);  // links one vacant pair
  EXPECT_EQ(t.overflowCount(), 2);
  EXPECT_EQ(t.get(116u), 0);  // reuses it
  EXPECT_EQ(t.overflowCount(), 2);
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{5u, 42u}));
  EXPECT_FALSE(t.containsKey(79u));
  EXPECT_FALSE(t.containsKey(116u));

  t[153u] = 1530;  // fills the prepared pair: linked second, as without the misses
  EXPECT_EQ(t.overflowCount(), 2);
  EXPECT_EQ(keysOf(t), (std::vector<unsigned int>{5u, 153u, 42u}));
  EXPECT_EQ(t.get(42u), 420);
}

TEST(Hashtable, WritingThroughAMissNeverChangesTheDefault) {
  lang::Hashtable<String, int> t;
  t.get("absent") = 7;  // before the first growth
  t["x"] = 1;
  t.get("absent") = 9;  // with a bucket array
  EXPECT_EQ(t.get("absent"), 0);
  EXPECT_EQ(t["new"], 0);
  EXPECT_FALSE(t.containsKey("absent"));
  const lang::Hashtable<String, int>& ct = t;
  EXPECT_EQ(ct.get("other"), 0);

  lang::Hashtable<String, String> texts;
  texts.get("id") = "leaked?";
  EXPECT_FALSE(texts["id"].hasData());
}

TEST(Hashtable, Assignment) {
  lang::Hashtable<unsigned int, int> src;
  for (unsigned int k : {5u, 42u, 79u, 2u}) src[k] = int(k) * 10;  // iterates 2, 5, 79, 42
  src.get(116u);  // a prepared pair in the source is not copied

  lang::Hashtable<unsigned int, int> dst;
  for (int i = 0; i < 40; ++i) dst[unsigned(i) * 1000u] = i;  // capacity 67
  dst = src;
  EXPECT_EQ(dst.capacity(), 37);
  EXPECT_EQ(dst.size(), 4);
  EXPECT_EQ(dst.overflowCount(), 0);
  // Rebuilt from the source's order 5, 79, 42: 79 is linked second, then 42.
  EXPECT_EQ(keysOf(dst), (std::vector<unsigned int>{2u, 5u, 42u, 79u}));
  EXPECT_EQ(dst.get(79u), 790);
  EXPECT_FALSE(dst.containsKey(0u));

  // Growth still happens at the source's limit.
  for (unsigned int k = 100; dst.size() < 26; ++k) dst[k] = 0;
  EXPECT_EQ(dst.capacity(), 37);
  dst[2u];
  EXPECT_EQ(dst.capacity(), 67);

  const lang::Hashtable<unsigned int, int>& self = dst;
  dst = self;  // self-assignment changes nothing
  EXPECT_EQ(dst.size(), 26);

  lang::Hashtable<unsigned int, int> empty;
  src.clear();  // entries gone, buckets kept
  dst = src;
  EXPECT_EQ(dst.capacity(), 0);
  EXPECT_EQ(dst.size(), 0);
  dst = empty;
  EXPECT_EQ(dst.capacity(), 0);
  dst[1u] = 1;
  EXPECT_EQ(dst.capacity(), 37);
}

class Counted : public lang::Object {
 public:
  explicit Counted(int* alive) : m_alive(alive) { ++*m_alive; }
  ~Counted() override { --*m_alive; }

 private:
  int* m_alive;
};

TEST(Hashtable, PointerValuesAreReleasedAndRawPointersBorrowed) {
  int alive = 0;
  {
    lang::Hashtable<String, lang::Ptr<Counted> > t;
    t["a"] = new Counted(&alive);
    t["b"] = new Counted(&alive);
    t["c"] = new Counted(&alive);
    t["d"] = new Counted(&alive);
    EXPECT_EQ(alive, 4);
    t.remove("a");
    EXPECT_EQ(alive, 3);
    t["b"] = nullptr;
    EXPECT_EQ(alive, 2);
    lang::Ptr<Counted> kept = t.get("c");
    t.clear();
    EXPECT_EQ(alive, 1);
    t["e"] = new Counted(&alive);
    for (int i = 0; i < 200; ++i) t[("f" + std::to_string(i)).c_str()];  // grows, copying values
    EXPECT_EQ(alive, 2);
    kept = nullptr;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);

  Counted onStack(&alive);
  {
    lang::Hashtable<short, Counted*> raw;
    raw[short(1)] = &onStack;
    raw.remove(short(1));
    raw[short(2)] = &onStack;
  }
  EXPECT_EQ(alive, 1);
}

TEST(Hashtable, IteratorCanChangeValuesInPlace) {
  lang::Hashtable<String, int> t;
  for (int i = 0; i < 100; ++i) t[("v" + std::to_string(i)).c_str()] = i;
  lang::HashtableIterator<String, int> it(t);
  while (it.next()) it.value() *= 2;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(t.get(("v" + std::to_string(i)).c_str()), 2 * i);
}

// --- randomised comparison with a model of the layout -------------------------------

// Each bucket is a list of slots; slot 0 is the bucket's own pair, which is never
// removed. Every operation follows the layout rules step by step.
class Model {
 public:
  struct Slot {
    std::string key;
    int value = 0;
    bool used = false;
  };

  int cap = 0, count = 0, limit = 0, overflow = 0;
  std::vector<std::vector<Slot>> buckets;

  static int larger(int n) {
    for (int p : {37, 67, 131, 257, 521, 1031, 2053, 4099}) if (p > n) return p;
    return -1;  // never reached with the key counts used here
  }

  Slot& prepare(std::vector<std::vector<Slot>>& b, int c, const std::string& key) {
    std::vector<Slot>& chain = b[size_t(bucketOf(key, c))];
    int vacant = -1;
    for (size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].used && chain[i].key == key) return chain[i];
      if (!chain[i].used) vacant = int(i);
    }
    if (vacant < 0) {
      chain.insert(chain.begin() + 1, Slot());
      ++overflow;
      vacant = 1;
    }
    chain[size_t(vacant)].key = key;
    chain[size_t(vacant)].value = 0;
    return chain[size_t(vacant)];
  }

  std::vector<std::pair<std::string, int>> entries() const {
    std::vector<std::pair<std::string, int>> e;
    for (const auto& chain : buckets)
      for (const Slot& s : chain)
        if (s.used) e.emplace_back(s.key, s.value);
    return e;
  }

  void rebuild(int newCap, const std::vector<std::pair<std::string, int>>& from) {
    std::vector<std::vector<Slot>> b(size_t(newCap), std::vector<Slot>(1));
    for (const auto& kv : from) {
      Slot& s = prepare(b, newCap, kv.first);
      s.value = kv.second;
      s.used = true;
    }
    buckets = std::move(b);
    cap = newCap;
    limit = int(float(newCap) * 0.75f);
  }

  void set(const std::string& key, int value) {
    if (count + 1 >= limit) {
      overflow = 0;
      rebuild(larger(cap), entries());
    }
    Slot& s = prepare(buckets, cap, key);
    if (!s.used) {
      s.used = true;
      ++count;
    }
    s.value = value;
  }

  int get(const std::string& key) {
    if (cap == 0) return 0;
    Slot& s = prepare(buckets, cap, key);
    return s.used ? s.value : 0;
  }

  bool contains(const std::string& key) const {
    if (count == 0) return false;
    for (const Slot& s : buckets[size_t(bucketOf(key, cap))])
      if (s.used && s.key == key) return true;
    return false;
  }

  void remove(const std::string& key) {
    if (cap == 0) return;
    std::vector<Slot>& chain = buckets[size_t(bucketOf(key, cap))];
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].used && chain[i].key == key) {
        --count;
        if (i == 0)
          chain[0] = Slot();
        else
          chain.erase(chain.begin() + long(i));
        return;
      }
  }

  void clear() {
    for (auto& chain : buckets)
      for (Slot& s : chain)
        if (s.used) {
          s = Slot();
          --count;
        }
  }

  void assign(const Model& other) {
    if (&other == this) return;
    const auto from = other.entries();
    if (other.count == 0) {
      *this = Model();
      return;
    }
    rebuild(other.cap, from);
    count = other.count;
    limit = other.limit;
    overflow = 0;
  }
};

std::vector<std::pair<std::string, int>> entriesOf(lang::Hashtable<String, int>& t) {
  std::vector<std::pair<std::string, int>> e;
  lang::HashtableIterator<String, int> it(t);
  while (it.next()) e.emplace_back(text(it.key()), it.value());
  return e;
}

TEST(Hashtable, RandomisedAgainstTheLayoutModel) {
  // Keys made of "Aa" and "BB" blocks collide in whole families, so chains grow long
  // at every capacity; short random keys fill the other buckets.
  std::vector<std::string> keys;
  for (int n = 0; n < 64; ++n) {
    std::string k;
    for (int bit = 0; bit < 6; ++bit) k += (n >> bit & 1) ? "BB" : "Aa";
    keys.push_back(k);
  }
  std::mt19937 rng(20240611);
  for (int i = 0; i < 900; ++i) {
    std::string k;
    const int len = 1 + int(rng() % 6);
    for (int j = 0; j < len; ++j) k += char('a' + rng() % 26);
    keys.push_back(k);
  }
  keys.push_back("");

  lang::Hashtable<String, int> tables[2];
  Model models[2];
  int largest = 0;
  for (int step = 0; step < 60000; ++step) {
    const int which = int(rng() % 2);
    lang::Hashtable<String, int>& t = tables[which];
    Model& m = models[which];
    // Alternate between filling and draining so that tables climb to several hundred
    // entries and come back down; clearing and assignment are rare.
    const bool filling = (step / 6000) % 2 == 0;
    const std::string& key = keys[rng() % (filling ? keys.size() : keys.size() / 3)];
    const int r = int(rng() % 10000);
    bool compareAll = step % 50 == 0;
    if (r < (filling ? 5500 : 2500)) {
      const int v = int(rng() % 1000);
      t[key.c_str()] = v;
      m.set(key, v);
    } else if (r < 7500) {
      ASSERT_EQ(t.get(key.c_str()), m.get(key)) << step;
    } else if (r < 8500) {
      ASSERT_EQ(t.containsKey(key.c_str()), m.contains(key)) << step;
    } else if (r < 9990) {
      t.remove(key.c_str());
      m.remove(key);
    } else if (r < 9994) {
      t.clear();
      m.clear();
      compareAll = true;
    } else {
      tables[which] = tables[1 - which];
      models[which].assign(models[1 - which]);
      compareAll = true;
    }
    ASSERT_EQ(t.size(), m.count) << step;
    ASSERT_EQ(t.capacity(), m.cap) << step;
    ASSERT_EQ(t.overflowCount(), m.overflow) << step;
    if (compareAll) {
      ASSERT_EQ(entriesOf(t), m.entries()) << step;
    }
    largest = std::max(largest, t.capacity());
  }
  EXPECT_GE(largest, 521);
}

}  // namespace
