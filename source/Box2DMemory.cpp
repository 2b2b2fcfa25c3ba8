// Box2D's heap memory: the allocator that the settings header of our Box2D build
// (cmake/box2d/b2_user_settings.h, where the library's build reads it) declares. It is
// the game's code, built on its own as zu_box2d_memory, which the Box2D library links:
// everything that steps a world uses it, the game and the tests of the build alike.
//
// Most of what the library allocates lives as long as its world (the block
// allocator's chunks, the broad phase's tree and buffers) and is taken rarely. The
// exception is the step: a world's stack allocator holds 100 KB, and once a step's
// arrays outgrow it (an island's bodies, contacts and velocities, and its contact
// solver's constraints, about 250 bytes per contact: a pile of a few hundred bodies is
// enough), every further array of the step comes from here and goes back before the
// step ends, step after step. From the C library alone that would make the process's
// heap grow and shrink, and fault fresh pages in, at every step.
//
// So blocks come in classes of powers of two, and a block given back is kept, a few of
// each class, for the next request of its class: after the first steps of a world,
// its steps take all their arrays from kept blocks. A block is at most twice the size
// asked for; what is kept is a few blocks of each class a world has used at once.
#include <box2d/b2_settings.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace {

// Classes of 2^MIN_SHIFT to 2^MAX_SHIFT bytes; a larger request gets a block of its own
// size, never kept.
const int MIN_SHIFT = 4;
const int MAX_SHIFT = 30;
const int CLASSES = MAX_SHIFT - MIN_SHIFT + 1;
// Blocks kept per class: a step holds a few arrays of one class at a time.
const int KEPT = 4;

// In front of every block; keeps the block aligned as malloc's.
struct alignas(16) Header {
  std::size_t capacity;  // bytes usable after the header
};

std::mutex g_mutex;
Header* g_kept[CLASSES][KEPT];  // given back, waiting for reuse
int g_keptCount[CLASSES];

// b2HeapTraffic_Reuse's counts.
std::atomic<long long> g_requests{0};
std::atomic<long long> g_mallocs{0};
std::atomic<long long> g_frees{0};

// The class of a request: the smallest whose blocks hold size bytes; CLASSES when
// there is none.
int classOf(std::size_t size) {
  int shift = MIN_SHIFT;
  while (shift <= MAX_SHIFT && (std::size_t(1) << shift) < size) ++shift;
  return shift - MIN_SHIFT;
}

// The class of a block's capacity; CLASSES for a block of no class.
int classOfBlock(const Header* block) {
  const int c = classOf(block->capacity);
  return c < CLASSES && (std::size_t(1) << (c + MIN_SHIFT)) == block->capacity ? c : CLASSES;
}

}  // namespace

void* b2Alloc_Reuse(int32 size) {
  g_requests.fetch_add(1, std::memory_order_relaxed);
  const std::size_t want = size > 0 ? std::size_t(size) : 1;
  const int c = classOf(want);
  if (c < CLASSES) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_keptCount[c] > 0) return g_kept[c][--g_keptCount[c]] + 1;
  }
  const std::size_t capacity = c < CLASSES ? std::size_t(1) << (c + MIN_SHIFT) : want;
  Header* block = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
  if (!block) return nullptr;
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  block->capacity = capacity;
  return block + 1;
}

void b2Free_Reuse(void* mem) {
  if (!mem) return;
  Header* block = static_cast<Header*>(mem) - 1;
  const int c = classOfBlock(block);
  if (c < CLASSES) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_keptCount[c] < KEPT) {
      g_kept[c][g_keptCount[c]++] = block;
      return;
    }
  }
  g_frees.fetch_add(1, std::memory_order_relaxed);
  std::free(block);
}

b2HeapTraffic b2HeapTraffic_Reuse() {
  b2HeapTraffic t;
  t.requests = g_requests.load(std::memory_order_relaxed);
  t.mallocs = g_mallocs.load(std::memory_order_relaxed);
  t.frees = g_frees.load(std::memory_order_relaxed);
  return t;
}
