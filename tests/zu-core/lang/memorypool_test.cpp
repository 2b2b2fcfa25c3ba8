// The handle-based memory pool, the temporary-buffer arena and heap scratch buffers.
#include <lang/Globals.h>
#include <lang/MemoryPool.h>
#include <lang/OutOfMemoryException.h>
#include <lang/TempBuffer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Each block carries an 8-byte header that blockSize counts, and the next block starts at the top
// rounded up to 4. So empty spans 0 to 8 and a spans 8 to 17. That puts b's header at 20, its data
// 12 bytes after a's, and the top at 29.
TEST(MemoryPool, BlocksHaveAHeaderAndStartOnFourByteBoundaries) {
  lang::MemoryPool pool(1000, 0, "test");
  const int empty = pool.allocate(0);
  EXPECT_EQ(pool.blockSize(empty), 8);
  EXPECT_EQ(pool.references(empty), 1);
  EXPECT_EQ(pool.top(), 8);

  const int a = pool.allocate(1);
  const int b = pool.allocate(1);
  EXPECT_EQ(pool.get(b) - pool.get(a), 12);  // 9 bytes, aligned to 4
  EXPECT_EQ(pool.blockSize(a), 9);
  EXPECT_EQ(pool.top(), 8 + 12 + 9);
}

// The 10-byte block spans 0 to 18, so the 17-byte block starts at 20 after rounding. Freeing that
// newest block drops the top straight back to 20, and asking for the same size again returns the
// same handle and address.
TEST(MemoryPool, FreeingTheLastBlockGivesItsBytesBackAtOnce) {
  lang::MemoryPool pool(1000, 0, "test");
  pool.allocate(10);
  const int h = pool.allocate(17);
  const char* at = pool.get(h);
  const int top = pool.top();
  pool.unalloc(h);
  EXPECT_EQ(pool.top(), 20);  // the start of the freed block
  const int again = pool.allocate(17);
  EXPECT_EQ(again, h);
  EXPECT_EQ(pool.get(again), at);
  EXPECT_EQ(pool.top(), top);
}

// Freed handles are kept as a stack: after freeing 3 then 5, the next requests get 5, then 3, and
// only then the fresh handle 7.
TEST(MemoryPool, HandlesAreReusedMostRecentlyFreedFirst) {
  lang::MemoryPool pool(1000, 0, "test");
  for (int i = 0; i < 7; ++i) ASSERT_EQ(pool.allocate(4), i);
  pool.unalloc(3);
  pool.unalloc(5);
  EXPECT_EQ(pool.allocate(4), 5);
  EXPECT_EQ(pool.allocate(4), 3);
  EXPECT_EQ(pool.allocate(4), 7);
}

// Before the free, a spans 0 to 28, the hole 28 to 66 and b 68 to 97.
TEST(MemoryPool, CompactionPacksLiveBlocksInTheirOldOrder) {
  lang::MemoryPool pool(100, 0, "test");
  const int a = pool.allocate(20);
  const int hole = pool.allocate(30);
  const int b = pool.allocate(21);
  std::memset(pool.get(a), 'a', 20);
  std::memset(pool.get(b), 'b', 21);
  pool.unalloc(hole);
  EXPECT_EQ(pool.top(), 8 + 20 + 8 + 32 + 8 + 21);  // a hole is not given back

  // 16 + 12 more bytes do not fit behind the top (97 + 28 > 100) but fit once the
  // hole is closed, so the pool compacts without growing.
  const int c = pool.allocate(16);
  // Compaction moves b down to 28, right behind a, so the top becomes 57 and c's header lands at
  // 60, which leaves the size at 100.
  EXPECT_EQ(pool.size(), 100);
  EXPECT_LT(pool.get(a), pool.get(b));
  EXPECT_EQ(pool.get(b) - pool.get(a), 28);
  EXPECT_EQ(pool.get(c) - pool.get(b), 32);
  EXPECT_EQ(std::string(pool.get(a), 20), std::string(20, 'a'));
  EXPECT_EQ(std::string(pool.get(b), 21), std::string(21, 'b'));
  EXPECT_EQ(pool.references(b), 1);
}

// Growth takes the larger of one and a half times the old size and the old size plus the request
// plus 12. A 20-byte request gives 150000, while a 100000-byte request needs 100012 more and gives
// 200012.
TEST(MemoryPool, GrowthIsOneAndAHalfTimesOrTheRequest) {
  {
    lang::MemoryPool pool(100000, 0, "test");
    pool.allocate(100000 - 10 - 8);  // all live, ending 10 bytes before the end
    ASSERT_EQ(pool.top(), 99990);
    pool.allocate(20);
    EXPECT_EQ(pool.size(), 150000);
  }
  {
    lang::MemoryPool pool(100000, 0, "test");
    pool.allocate(100000 - 10 - 8);
    pool.allocate(100000);
    EXPECT_EQ(pool.size(), 100000 + 100000 + 12);
  }
}

// The pool holds 908 bytes and grows to at most 1200 for the 208-byte block, which then ends at
// 1116.
TEST(MemoryPool, TheMaximumSizeIsNeverPassed) {
  lang::MemoryPool pool(1000, 1200, "test");
  const int a = pool.allocate(900);
  std::memset(pool.get(a), 'x', 900);
  pool.allocate(200);  // grows, but only up to the maximum
  EXPECT_EQ(pool.size(), 1200);
  EXPECT_EQ(pool.maxSize(), 1200);
  // Another 100 bytes would pass the maximum, so allocate throws, and a's data has kept its
  // content through the earlier move.
  EXPECT_THROW(pool.allocate(100), lang::OutOfMemoryException);
  EXPECT_EQ(std::string(pool.get(a), 900), std::string(900, 'x'));
  // A negative size throws as well.
  EXPECT_THROW(pool.allocate(-1), lang::OutOfMemoryException);
}

// Only the first 31 characters are kept, here ending at "than".
TEST(MemoryPool, NameIsCutTo31Characters) {
  lang::MemoryPool pool(16, 0, "a name that is much longer than thirty-one characters");
  EXPECT_EQ(std::string(pool.name()), "a name that is much longer than");
}

// Frees take 45 of every 100 steps while anything is live, and one allocation in eight asks for up
// to 599 bytes, so both growth and compaction are expected to happen.
TEST(MemoryPool, KeepsEveryBlockThroughCompactionAndGrowth) {
  // Random allocations and frees against a model of what each live handle holds.
  lang::MemoryPool pool(256, 0, "model");
  std::map<int, std::string> model;
  std::mt19937 rng(12345);
  int compactions = 0;
  int growths = 0;
  for (int step = 0; step < 4000; ++step) {
    const bool free = !model.empty() && rng() % 100 < 45;
    if (free) {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      pool.unalloc(it->first);
      model.erase(it);
    } else {
      const int size = int(rng() % (rng() % 8 == 0 ? 600 : 40));
      const int sizeBefore = pool.size();
      const char* firstBefore = model.empty() ? nullptr : pool.get(model.begin()->first);
      const int h = pool.allocate(size);
      // A changed size counts as growth; otherwise the first live block moving within the same
      // size counts as a compaction.
      if (pool.size() != sizeBefore) ++growths;
      else if (firstBefore && pool.get(model.begin()->first) != firstBefore) ++compactions;
      // Freed handles may come back, but a handle that is still live must never be handed out
      // again.
      ASSERT_EQ(model.count(h), 0u) << "handle " << h << " handed out twice";
      std::string text(size, '\0');
      for (char& c : text) c = char('a' + rng() % 26);
      std::memcpy(pool.get(h), text.data(), size);
      model[h] = text;
    }
    // After every step each live block must start on 4 bytes, report its bytes plus the 8-byte
    // header, and still hold its text.
    for (const auto& entry : model) {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pool.get(entry.first)) % 4, 0u);
      ASSERT_EQ(pool.blockSize(entry.first), int(entry.second.size()) + 8);
      ASSERT_EQ(std::string(pool.get(entry.first), entry.second.size()), entry.second)
          << "step " << step << " handle " << entry.first;
    }
  }
  EXPECT_GT(compactions, 0);
  EXPECT_GT(growths, 0);
}

// The pool's placement step by step against a plain model of the rules: bump
// allocation at the 4-aligned top, the newest block freed lowers the top to its start,
// and compaction packs every live block from offset 0 in address order (by a full
// sort), growth keeping the offsets. The pool compacts only from its lowest hole, so
// this checks that doing less gives the very same offsets, top and size.
struct PoolModel {
  struct Block {
    std::int64_t offset;  // of the block's header
    int total;            // header included
  };
  // top is the unaligned end of the newest block, and size follows the pool's growth rule.
  std::int64_t size, top = 0;
  // live maps a handle to its block, freeHandles is a stack matching the pool's
  // most-recently-freed-first reuse, and handles is the next fresh handle.
  std::map<int, Block> live;
  std::vector<int> freeHandles;
  int handles = 0;

  explicit PoolModel(int initial) : size(initial) {}
  // Rounds up to a multiple of 4: 17 becomes 20 and 20 stays 20.
  static std::int64_t align4(std::int64_t x) { return (x + 3) & ~std::int64_t(3); }

  // Sorting by the old offsets keeps the live blocks in address order, and each block is then
  // placed at the previous end rounded up to 4, starting from 0.
  void compact() {
    std::vector<std::pair<std::int64_t, int>> order;
    for (const auto& b : live) order.push_back({b.second.offset, b.first});
    std::sort(order.begin(), order.end());
    top = 0;
    for (const auto& o : order) {
      top = align4(top);
      live[o.second].offset = top;
      top += live[o.second].total;
    }
  }
  int allocate(int bytes) {
    // The 12 extra bytes are the 8-byte header plus 4 for alignment.
    const std::int64_t need = std::int64_t(bytes) + 12;
    if (top + need > size) {
      compact();
      // For example, a pool of 64 grows to 64 * 3 >> 1 = 96, which plus 15 masked to 16 stays 96.
      // A 100-byte request needs 112, so it takes 64 + 112 = 176 instead.
      if (top + need > size) size = std::max<std::int64_t>(size + need, ((size * 3 >> 1) + 15) & ~15);
    }
    int h;
    if (!freeHandles.empty()) {
      h = freeHandles.back();
      freeHandles.pop_back();
    } else {
      h = handles++;
    }
    const std::int64_t start = align4(top);
    live[h] = Block{start, bytes + 8};
    top = start + bytes + 8;
    return h;
  }
  // Only the newest block lowers the top, because its end rounded to 4 matches the rounded top.
  // Any other free leaves a hole until a compaction.
  void unalloc(int h) {
    const Block b = live[h];
    if (align4(b.offset + b.total) == align4(top)) top = b.offset;
    live.erase(h);
    freeHandles.push_back(h);
  }
};

// Top and size must match the model exactly, and block offsets are compared relative to the first
// live block.
void expectLikeModel(const lang::MemoryPool& pool, const PoolModel& model, int step) {
  ASSERT_EQ(pool.top(), model.top) << "step " << step;
  ASSERT_EQ(pool.size(), model.size) << "step " << step;
  if (model.live.empty()) return;
  // The buffer's address is not shown; every block must lie where the model says
  // relative to the first one.
  const auto& first = *model.live.begin();
  // get returns the data 8 bytes past the header, so subtracting 8 and the model's offset gives
  // where offset 0 lies.
  const char* base = pool.get(first.first) - 8 - first.second.offset;
  for (const auto& b : model.live)
    ASSERT_EQ(pool.get(b.first) - 8 - base, b.second.offset) << "step " << step << " handle " << b.first;
}

// Six rounds start at 64, 128 and so on up to 2048 bytes, so growth comes early or late. On every
// step the pool and the model get the same operation and must agree on the handle, top, size and
// every offset.
TEST(MemoryPool, PlacesEveryBlockAsAFullCompactionWould) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 6; ++round) {
    const int initial = 64 << round;
    lang::MemoryPool pool(initial, 0, "model");
    PoolModel model(initial);
    std::vector<int> handles;
    int compactions = 0;
    for (int step = 0; step < 3000; ++step) {
      // Phases of mostly freeing (holes anywhere, the newest block, runs from the
      // end) and of mostly allocating, so that compactions meet every shape.
      const int phase = (step / 200) % 3;
      // Phases of 200 steps cycle through free chances of 30, 55 and 70 percent.
      const int freeChance = phase == 0 ? 30 : phase == 1 ? 55 : 70;
      if (!handles.empty() && int(rng() % 100) < freeChance) {
        // A quarter of the frees take the most recently allocated live handle, whose block sits at
        // the top, so the top-lowering path is covered.
        const size_t i = rng() % 4 == 0 ? handles.size() - 1 : rng() % handles.size();
        pool.unalloc(handles[i]);
        model.unalloc(handles[i]);
        handles.erase(handles.begin() + std::ptrdiff_t(i));
      } else if (rng() % 50 == 0) {
        pool.compact();
        model.compact();
        ++compactions;
      } else {
        const int bytes = int(rng() % (rng() % 10 == 0 ? 300 : 23));
        const int h = pool.allocate(bytes);
        ASSERT_EQ(model.allocate(bytes), h) << "step " << step;
        handles.push_back(h);
      }
      expectLikeModel(pool, model, step);
    }
    EXPECT_GT(compactions, 0);
  }
}

// Ten blocks of 10 to 19 bytes are each filled with their own letter. Freeing 6, 3 and 8 makes
// block 3 the lowest hole.
TEST(MemoryPool, CompactionLeavesTheBlocksBelowTheFirstHoleInPlace) {
  lang::MemoryPool pool(1000, 0, "test");
  std::vector<int> h;
  for (int i = 0; i < 10; ++i) {
    h.push_back(pool.allocate(10 + i));
    std::memset(pool.get(h.back()), 'a' + i, size_t(10 + i));
  }
  std::vector<const char*> before;
  for (int x : h) before.push_back(pool.get(x));
  pool.unalloc(h[6]);
  pool.unalloc(h[3]);
  pool.unalloc(h[8]);
  pool.compact();
  // Blocks 0 to 2 lie below the lowest hole and keep their addresses.
  for (int i : {0, 1, 2}) EXPECT_EQ(pool.get(h[size_t(i)]), before[size_t(i)]) << i;
  EXPECT_EQ(pool.get(h[4]), before[3]) << "the first block above the hole takes its place";
  for (int i : {4, 5, 7, 9}) EXPECT_EQ(std::string(pool.get(h[size_t(i)]), size_t(10 + i)), std::string(size_t(10 + i), char('a' + i)));
  // Compacting again without a new hole moves nothing.
  const char* last = pool.get(h[9]);
  const int top = pool.top();
  pool.compact();
  EXPECT_EQ(pool.get(h[9]), last);
  EXPECT_EQ(pool.top(), top);
}

// ---- temporary buffers -------------------------------------------------------------

lang::lang_Globals& globals() { return lang::lang_Globals::get(); }

// Arena use grows by each size rounded up to 16: 1 takes 16, 16 takes 16 and 17 takes 32, for 64
// in all, and size() reports the rounded 32.
TEST(ByteTempBuffer, SizesAreRoundedUpToSixteen) {
  const int before = globals().m_arenaUsed;
  lang::ByteTempBuffer a(1);
  EXPECT_EQ(globals().m_arenaUsed - before, 16);
  lang::ByteTempBuffer b(16);
  EXPECT_EQ(globals().m_arenaUsed - before, 32);
  lang::ByteTempBuffer c(17);
  EXPECT_EQ(globals().m_arenaUsed - before, 64);
  EXPECT_EQ(c.size(), 32);
  // Buffers lie back to back in the arena, and each starts on a 16-byte boundary.
  EXPECT_EQ(b.buffer() - a.buffer(), 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.buffer()) % 16, 0u);
  EXPECT_EQ(c.as<short>(), reinterpret_cast<short*>(c.buffer()));

  // A default-constructed buffer owns nothing.
  lang::ByteTempBuffer empty;
  EXPECT_EQ(empty.buffer(), nullptr);
  EXPECT_EQ(empty.size(), 0);
}

TEST(ByteTempBuffer, ReleasedOutOfOrderTheArenaReturnsToItsStart) {
  const int before = globals().m_arenaUsed;
  const int slotsBefore = globals().m_tempBufferCount;
  auto a = std::make_unique<lang::ByteTempBuffer>(100);  // 112
  auto b = std::make_unique<lang::ByteTempBuffer>(200);  // 208
  auto c = std::make_unique<lang::ByteTempBuffer>(300);  // 304
  ASSERT_EQ(globals().m_arenaUsed - before, 624);
  // a is not the newest buffer, so releasing it returns nothing yet.
  a.reset();
  EXPECT_EQ(globals().m_arenaUsed - before, 624);
  // c is the newest, so its 304 bytes come back at once.
  c.reset();
  EXPECT_EQ(globals().m_arenaUsed - before, 320);
  // b is now the newest, and its release also gives back the 112 bytes a freed earlier, so use
  // returns to where the test began.
  b.reset();
  EXPECT_EQ(globals().m_arenaUsed, before);
  EXPECT_EQ(globals().m_tempBufferCount, slotsBefore);
}

// True when the buffer lies inside the arena's byte range rather than on the heap.
bool inArena(const lang::ByteTempBuffer& b) {
  const unsigned char* arena = globals().m_arena;
  return b.buffer() >= arena && b.buffer() < arena + globals().m_arenaSize;
}

TEST(ByteTempBuffer, RequestsBeyondTheArenaComeFromTheHeap) {
  const int before = globals().m_arenaUsed;
  const int slotsBefore = globals().m_tempBufferCount;
  std::vector<std::unique_ptr<lang::ByteTempBuffer>> live;

  // More buffers than slots, one larger than the whole arena, and one for which the
  // remaining bytes do not suffice.
  for (int i = slotsBefore; i < lang::lang_Globals::TEMP_BUFFER_SLOTS + 4; ++i)
    live.push_back(std::make_unique<lang::ByteTempBuffer>(64));
  // The first 64-byte buffer takes an arena slot, while the last ones come after every slot is
  // taken and land on the heap.
  EXPECT_TRUE(inArena(*live.front()));
  EXPECT_FALSE(inArena(*live.back()));
  // The 70000-byte request is expected outside the arena and still reports its requested size.
  live.push_back(std::make_unique<lang::ByteTempBuffer>(70000));
  EXPECT_FALSE(inArena(*live.back()));
  EXPECT_EQ(live.back()->size(), 70000);

  for (auto& b : live) std::memset(b->buffer(), 0xAB, b->size());  // all writable

  // Give them back in a scrambled order.
  std::mt19937 rng(7);
  while (!live.empty()) live.erase(live.begin() + rng() % live.size());
  // Releasing in random order must still bring both the arena use and the slot count back to where
  // the test began.
  EXPECT_EQ(globals().m_arenaUsed, before);
  EXPECT_EQ(globals().m_tempBufferCount, slotsBefore);

  {
    // The filler leaves exactly 16 bytes of arena. A 100-byte request, rounded to 112, therefore
    // goes to the heap, while a 16-byte one still fits.
    lang::ByteTempBuffer filler(globals().m_arenaSize - globals().m_arenaUsed - 16);
    EXPECT_TRUE(inArena(filler));
    lang::ByteTempBuffer tooBig(100);
    EXPECT_FALSE(inArena(tooBig));
    lang::ByteTempBuffer fits(16);
    EXPECT_TRUE(inArena(fits));
  }
  EXPECT_EQ(globals().m_arenaUsed, before);
}

TEST(ByteTempBuffer, NegativeSizesThrow) {
  EXPECT_THROW(lang::ByteTempBuffer(-1), lang::OutOfMemoryException);
  // 0x7FFFFFFF is INT_MAX, which has no multiple of 16 at or above it within an int.
  EXPECT_THROW(lang::ByteTempBuffer(0x7FFFFFFF), lang::OutOfMemoryException);
}

// --- heap scratch buffers ----------------------------------------------------------

TEST(ScratchBuffer, ValuesStartAtZeroAndTakeNothingFromTheArena) {
  const int before = globals().m_arenaUsed;
  // Scratch buffers are zero-filled heap arrays that leave the arena use untouched.
  const std::unique_ptr<std::uint32_t[]> a = lang::newScratchBuffer<std::uint32_t>(1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a[size_t(i)], 0u) << i;
  const unsigned char* arena = globals().m_arena;
  const auto* p = reinterpret_cast<const unsigned char*>(a.get());
  EXPECT_TRUE(p < arena || p >= arena + globals().m_arenaSize);
  EXPECT_EQ(globals().m_arenaUsed, before);
  // A count of zero still yields a non-null array.
  EXPECT_NE(lang::newScratchBuffer<char>(0), nullptr);
}

TEST(ScratchBuffer, CountsNoAllocationCanHoldThrowOutOfMemory) {
  // A negative count throws.
  EXPECT_THROW(lang::newScratchBuffer<char>(-1), lang::OutOfMemoryException);
  // Bytes beyond what an address can reach: refused before asking the heap.
  EXPECT_THROW(lang::newScratchBuffer<std::uint64_t>(INT64_MAX / 4), lang::OutOfMemoryException);
  // INT64_MAX / 2 elements of four bytes come to about twice INT64_MAX bytes.
  EXPECT_THROW(lang::newScratchBuffer<std::uint32_t>(INT64_MAX / 2), lang::OutOfMemoryException);
}

}  // namespace
