#include <lang/MemoryPool.h>

#include <lang/Math.h>
#include <lang/OutOfMemoryException.h>
#include <lang/String.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace lang {

namespace {

inline std::int64_t align4(std::int64_t x) { return (x + 3) & ~std::int64_t(3); }

}  // namespace

bool MemoryPool::HandleSorter::operator()(int a, int b) const {
  // Null entries (free handles) compare lowest and so come first.
  return std::less<const unsigned char*>()((*m_handles)[a], (*m_handles)[b]);
}

MemoryPool::MemoryPool(int initialSize, int maxSize, const char* name)
    : m_freeCount(0),
      m_maxSize(maxSize == 0 ? Integer::MAX_VALUE : maxSize),
      m_top(0),
      m_listed(0),
      m_firstHole(NO_HOLE),
      m_firstHoleOffset(0) {
  String::cpy(m_name, sizeof(m_name), name ? name : "");
  resize(initialSize);
}

MemoryPool::~MemoryPool() {}

int MemoryPool::allocateSlow(int bytes) {
  if (bytes < 0) throw_OutOfMemoryException();
  // Room for the header and for up to 3 bytes of alignment before the block.
  const std::int64_t need = std::int64_t(bytes) + HEADER + 4;
  if (m_top + need > m_mem.size()) {
    compact();
    if (m_top + need > m_mem.size()) {
      if (m_top + need > m_maxSize) throw_OutOfMemoryException();
      // The 64-bit sum can pass the int range; the cap keeps it within m_maxSize,
      // which still leaves room for the block since m_top + need fits below it.
      const std::int64_t want = std::min<std::int64_t>(m_mem.size() + need, m_maxSize);
      resize(int(want));
    }
  }

  // Most recently freed first: keeps the handle table as short as the peak count.
  // The tables grow before anything changes, so running out of memory there leaves
  // the pool as it was.
  if (m_listed == m_byAddress.size()) {
    // Slots ahead, so that the inline path finds room for the next entries.
    const std::int64_t slots = std::max<std::int64_t>(16, std::int64_t(m_byAddress.size()) * 2);
    m_byAddress.resize(int(std::min<std::int64_t>(slots, Integer::MAX_VALUE)), -1);
  }
  const bool reuse = m_freeCount > 0;
  const int handle = reuse ? m_free[m_freeCount - 1] : m_handles.size();
  if (!reuse) {
    // Every handle has a slot in the free list, so freeing never needs to grow it.
    m_free.add(-1);
    m_entry.add(-1);
    m_handles.add(nullptr);
  }
  m_byAddress[m_listed] = handle;
  m_listed += 1;
  if (reuse) m_freeCount -= 1;
  m_entry[handle] = m_listed - 1;

  place(handle, bytes);
  return handle;
}

void MemoryPool::unallocSlow(int handle) {
  unsigned char* bytes = m_handles[handle];
  const int start = int(bytes - HEADER - m_mem.data());
  m_free[m_freeCount++] = handle;
  // Only the last block gives its bytes back at once; others leave a hole that the
  // next compaction closes.
  if (align4(std::int64_t(start) + blockSize(handle)) == align4(m_top)) {
    m_top = start;
  } else if (m_entry[handle] < m_firstHole) {
    m_firstHole = m_entry[handle];
    m_firstHoleOffset = start;
  }
  m_handles[handle] = nullptr;
  // Stale entries at the end go at once, so that a pool whose newest block comes and
  // goes (a string made and dropped in a loop) keeps a short list without compacting.
  // Entries below the first hole are live, so this never reaches below it.
  while (m_listed > 0 && stale(m_listed - 1)) --m_listed;
}

void MemoryPool::compact() {
  // The entries below the first hole are live and packed: they keep their places and
  // the blocks from the hole on move down behind them, in address order. Blocks move
  // only towards the start, so none is overwritten before it has moved.
  const int n = m_listed;
  int out = m_firstHole < n ? m_firstHole : n;
  if (m_firstHole != NO_HOLE) {
    unsigned char* base = m_mem.data();
    std::int64_t top = m_firstHoleOffset;
    for (int i = out; i < n; ++i) {
      if (stale(i)) continue;
      const int h = m_byAddress[i];
      const int total = blockSize(h);
      top = align4(top);
      std::memmove(base + top, m_handles[h] - HEADER, size_t(total));
      m_handles[h] = base + top + HEADER;
      top += total;
      m_byAddress[out] = h;
      m_entry[h] = out;
      ++out;
    }
    m_listed = out;
    m_firstHole = NO_HOLE;
  }
  // The top is the end of the last block, unaligned; the last entry is live.
  if (out == 0) {
    m_top = 0;
  } else {
    const int h = m_byAddress[out - 1];
    m_top = int(m_handles[h] - m_mem.data()) + blockSize(h) - HEADER;
  }
}

void MemoryPool::resize(int bytes) {
  // At least 1.5 times the current size, rounded up to 16, but never past the maximum
  // unless the request itself asks for more.
  std::int64_t grown = ((std::int64_t(m_mem.size()) * 3) >> 1);
  grown = (grown + 15) & ~std::int64_t(15);
  if (grown > m_maxSize) grown = m_maxSize;
  const std::int64_t size = std::max<std::int64_t>(bytes, grown);
  if (size <= m_mem.size()) return;

  const int n = m_handles.size();
  m_order.resize(n);
  const unsigned char* base = m_mem.data();
  for (int i = 0; i < n; ++i) m_order[i] = m_handles[i] ? int(m_handles[i] - base) : -1;

  m_mem.resize(int(size), 0);

  unsigned char* nbase = m_mem.data();
  for (int i = 0; i < n; ++i) m_handles[i] = m_order[i] >= 0 ? nbase + m_order[i] : nullptr;
}

}  // namespace lang
