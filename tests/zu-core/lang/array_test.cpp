// Growable arrays: growth, copies, removal, the lifetime of the values, and sizes that
// cannot be allocated.
#include <lang/Array.h>
#include <lang/OutOfMemoryException.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Bytes<N> is exactly N bytes with char alignment, so the capacities below depend only on the
// element size.
template <int N>
struct Bytes {
  char b[N];
};

// Reports the capacity that the first add gives an empty array.
template <class T>
int firstCapacity() {
  lang::Array<T> a;
  a.add(T());
  return a.capacity();
}

TEST(Array, FirstCapacityFillsAtLeast32Bytes) {
  // Element size -> first capacity. lang::Ptr and raw pointers are 8 bytes here,
  // lang::String (a pool handle) 4.
  EXPECT_EQ(firstCapacity<Bytes<1>>(), 32);
  EXPECT_EQ(firstCapacity<Bytes<2>>(), 16);
  EXPECT_EQ(firstCapacity<Bytes<4>>(), 8);
  EXPECT_EQ(firstCapacity<Bytes<8>>(), 4);
  // The first capacity is 32 bytes divided by the element size, rounded up. For 12 bytes that is 3
  // slots (36 bytes), and for 36 bytes it is a single slot.
  EXPECT_EQ(firstCapacity<Bytes<12>>(), 3);
  EXPECT_EQ(firstCapacity<Bytes<16>>(), 2);
  EXPECT_EQ(firstCapacity<Bytes<20>>(), 2);
  EXPECT_EQ(firstCapacity<Bytes<28>>(), 2);
  EXPECT_EQ(firstCapacity<Bytes<32>>(), 1);
  EXPECT_EQ(firstCapacity<Bytes<36>>(), 1);
  EXPECT_EQ(firstCapacity<int>(), 8);
  EXPECT_EQ(firstCapacity<lang::String>(), 8);
  EXPECT_EQ(firstCapacity<lang::Ptr<lang::Object>>(), 4);
}

// Returns each distinct capacity in the order it appeared while count default elements are added
// one at a time.
template <class T>
std::vector<int> capacitiesWhileAdding(int count) {
  lang::Array<T> a;
  std::vector<int> seen;
  for (int i = 0; i < count; ++i) {
    a.add(T());
    // A capacity is recorded only when it changes, so the result lists the growth steps.
    if (seen.empty() || seen.back() != a.capacity()) seen.push_back(a.capacity());
  }
  return seen;
}

TEST(Array, AddingDoublesTheCapacity) {
  // With 33 ints, the 9th, 17th and 33rd adds each overflow the block, so 8 doubles to 16, then
  // 32, then 64.
  EXPECT_EQ(capacitiesWhileAdding<int>(33), (std::vector<int>{8, 16, 32, 64}));
  EXPECT_EQ(capacitiesWhileAdding<Bytes<12>>(13), (std::vector<int>{3, 6, 12, 24}));
  EXPECT_EQ(capacitiesWhileAdding<lang::String>(17), (std::vector<int>{8, 16, 32}));
  EXPECT_EQ(capacitiesWhileAdding<lang::Ptr<lang::Object>>(5), (std::vector<int>{4, 8}));
}

TEST(Array, ResizeGrowsToTheLargerOfDoubleAndTheRequest) {
  struct Case {
    int from, to, capacity;
  } cases[] = {{0, 3, 8}, {0, 20, 20}, {8, 9, 16}, {8, 100, 100}};
  for (const Case& c : cases) {
    lang::Array<int> a;
    a.resize(c.from);
    a.resize(c.to, 7);
    EXPECT_EQ(a.capacity(), c.capacity) << c.from << " -> " << c.to;
    EXPECT_EQ(a.size(), c.to);
    // Only the slots that the resize added are checked, and each must hold the fill value.
    for (int i = c.from; i < c.to; ++i) ASSERT_EQ(a[i], 7);
  }
}

// Tracked counts its destructions through a shared counter, which shows when a Ptr slot lets go of
// its object.
struct Tracked : lang::Object {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

TEST(Array, ShrinkingResetsTheDroppedSlotsAndKeepsTheBlock) {
  lang::Array<int> ints;
  ints.resize(5, 9);
  ints.resize(2);
  EXPECT_EQ(ints.capacity(), 8);
  // The dropped ints go back to 0 rather than keeping the fill value 9.
  EXPECT_EQ(ints.data()[2], 0);
  EXPECT_EQ(ints.data()[4], 0);

  lang::Array<lang::String> strings;
  strings.resize(3, lang::String("kept by the spare slots?"));
  strings.resize(1);
  EXPECT_FALSE(strings.data()[1].hasData());
  EXPECT_FALSE(strings.data()[2].hasData());
  EXPECT_EQ(strings[0].compareTo("kept by the spare slots?"), 0);

  int deaths = 0;
  lang::Array<lang::Ptr<Tracked>> ptrs;
  for (int i = 0; i < 3; ++i) ptrs.add(new Tracked(&deaths));
  ptrs.resize(1);
  // The two objects in the dropped slots are destroyed during the resize itself, not when the
  // array dies.
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(ptrs.capacity(), 4);
}

TEST(Array, EmptyingKeepsTheBlockForReuse) {
  lang::Array<int> a;
  for (int i = 0; i < 10; ++i) a.add(i);
  // The block address is kept to show that adding after emptying reuses the same storage without
  // reallocating.
  const int* block = a.data();
  const int capacity = a.capacity();
  a.resize(0);
  for (int i = 0; i < 10; ++i) a.add(i);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(a.capacity(), capacity);
}

TEST(Array, AnElementOfTheSameArrayMayBeAddedOrUsedAsFill) {
  // Both calls grow the block, which frees the old one that the argument lives in.
  lang::Array<lang::String> a;
  for (const char* s : {"zero", "one", "two", "three", "four", "five", "six", "seven"}) a.add(s);
  // The array is full, so the next add has to grow the block.
  ASSERT_EQ(a.size(), a.capacity());
  a.add(a[0]);
  EXPECT_EQ(a[8].compareTo("zero"), 0);

  lang::Array<lang::String> b;
  b.add("fill");
  // Growing from 1 to 50 goes past double the 8-slot block, so the capacity becomes 50. The fill
  // b[0] lives in the block being replaced.
  b.resize(50, b[0]);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(b[i].compareTo("fill"), 0) << i;

  // Shrinking with a dropped element as the fill.
  b.resize(1, b[40]);
  EXPECT_EQ(b[0].compareTo("fill"), 0);
}

TEST(Array, RemoveShiftsDownAndResetsTheVacatedSlot) {
  lang::Array<lang::String> a;
  for (const char* s : {"a", "b", "c"}) a.add(s);
  a.remove(0);
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a.capacity(), 8);
  EXPECT_EQ(a[0].compareTo("b"), 0);
  EXPECT_EQ(a[1].compareTo("c"), 0);
  // The slot left empty by the shift holds no string.
  EXPECT_FALSE(a.data()[2].hasData());

  a.remove(1);
  EXPECT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].compareTo("b"), 0);
  EXPECT_FALSE(a.data()[1].hasData());
}

// Builds an array holding the decimal strings "0" to "n-1".
lang::Array<lang::String> strings(int n) {
  lang::Array<lang::String> a;
  for (int i = 0; i < n; ++i) a.add(std::to_string(i).c_str());
  return a;
}

TEST(Array, AssignmentCopiesContentsAndGrowsOnlyWhenNeeded) {
  struct Case {
    int targetSize, sourceSize, capacity;
  } cases[] = {{0, 3, 8}, {0, 20, 20}, {10, 3, 16}, {0, 0, 0}};
  for (const Case& c : cases) {
    lang::Array<lang::String> target = strings(c.targetSize);
    const lang::Array<lang::String> source = strings(c.sourceSize);
    target = source;
    EXPECT_EQ(target.size(), c.sourceSize);
    EXPECT_EQ(target.capacity(), c.capacity) << c.targetSize << " <- " << c.sourceSize;
    for (int i = 0; i < c.sourceSize; ++i) EXPECT_EQ(target[i].compareTo(source[i]), 0);
    // Slots past the copy hold no data, even where the target held strings before the assignment.
    for (int i = c.sourceSize; i < target.capacity(); ++i) EXPECT_FALSE(target.data()[i].hasData());
  }

  // A copy gets the larger of the source's size and the first capacity.
  const lang::Array<lang::String> five = strings(5), eleven = strings(11);
  lang::Array<lang::String> copy(five);
  EXPECT_EQ(copy.capacity(), 8);
  lang::Array<lang::String> bigCopy(eleven);
  EXPECT_EQ(bigCopy.capacity(), 11);
  EXPECT_EQ(bigCopy[10].compareTo("10"), 0);
  const lang::Array<lang::String> empty;
  lang::Array<lang::String> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.data(), nullptr);
}

TEST(Array, SelfAssignmentChangesNothing) {
  lang::Array<lang::String> a = strings(3);
  const int capacity = a.capacity();
  lang::Array<lang::String>& alias = a;
  // Assigning through a reference makes the source the target itself.
  a = alias;
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(a.capacity(), capacity);
  EXPECT_EQ(a[2].compareTo("2"), 0);
}

TEST(Array, DestroyingReleasesEverySlot) {
  int deaths = 0;
  {
    lang::Array<lang::Ptr<Tracked>> a;
    for (int i = 0; i < 5; ++i) a.add(new Tracked(&deaths));
    // Removal destroys the removed object at once, and the scope end destroys the other four.
    a.remove(1);
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 5);
}

// Records constructions and destructions, and fails the construction that a test
// picks, to show how blocks are built and torn down.
struct Logged {
  // Shared by the tests: each default construction logs its id, and each destruction logs the
  // negated id.
  static std::vector<int>* log;
  static int nextId;
  static int failAt;
  int id;
  Logged() : id(nextId++) {
    if (id == failAt) throw lang::OutOfMemoryException();
    log->push_back(id);
  }
  // Copies keep the id and log nothing, so a copy's destruction logs the same negative id as its
  // source's.
  Logged(const Logged&) = default;
  Logged& operator=(const Logged&) = default;
  ~Logged() { log->push_back(-id); }
};
std::vector<int>* Logged::log;
int Logged::nextId;
int Logged::failAt;

TEST(Array, BlocksAreBuiltFirstToLastAndDestroyedLastFirst) {
  std::vector<int> log;
  Logged::log = &log;
  Logged::nextId = 1;
  Logged::failAt = -1;
  Logged* block = lang::Array<Logged>::newArray(3);
  lang::Array<Logged>::deleteArray(block);
  lang::Array<Logged>::deleteArray(nullptr);
  // The three elements are built in order as ids 1 to 3 and destroyed in reverse. Passing nullptr
  // to deleteArray adds nothing to the log.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST(Array, FailedGrowthLeavesTheArrayUnchanged) {
  std::vector<int> log;
  Logged::log = &log;
  Logged::nextId = 1;
  Logged::failAt = -1;
  lang::Array<Logged> a;
  a.add(Logged());  // first block: 8 slots of a 4-byte element
  const int capacity = a.capacity();
  const Logged* block = a.data();

  Logged::failAt = Logged::nextId + 2;  // the third construction of the next block fails
  // Asking for one slot more than the current capacity builds a whole new block, and the failure
  // partway through must leave the old block in place.
  EXPECT_THROW(a.setNewCapacity(capacity + 1), lang::OutOfMemoryException);
  EXPECT_EQ(a.capacity(), capacity);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(a.size(), 1);
  // Resets the trigger so that later Logged constructions do not throw.
  Logged::failAt = -1;
}

TEST(Array, NegativeOrUnallocatableSizesThrow) {
  lang::Array<int> a;
  a.add(1);
  // A negative size throws OutOfMemoryException, and the checks after it show that the array is
  // unchanged.
  EXPECT_THROW(a.resize(-1), lang::OutOfMemoryException);
  EXPECT_THROW(a.setNewCapacity(-5), lang::OutOfMemoryException);
  EXPECT_THROW(lang::Array<int>::newArray(-1), lang::OutOfMemoryException);
  EXPECT_EQ(a.size(), 1);
  EXPECT_EQ(a[0], 1);

  // An element count whose byte count passes the address range is refused before
  // anything is allocated.
  struct Huge {
    char b[std::size_t(1) << 33];
  };
  lang::Array<Huge> huge;
  // 2000000000 elements of 2^33 bytes each come to about 1.7e19 bytes.
  EXPECT_THROW(huge.setNewCapacity(2000000000), lang::OutOfMemoryException);
  // A capacity still at 0 shows that no block was taken.
  EXPECT_EQ(huge.capacity(), 0);
}

}  // namespace
