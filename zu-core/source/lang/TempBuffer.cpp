#include <lang/TempBuffer.h>

#include <lang/Globals.h>
#include <lang/OutOfMemoryException.h>

#include <climits>
#include <cstdlib>

namespace lang {

ByteTempBuffer::ByteTempBuffer() : m_buf(nullptr), m_size(0), m_slot(-1) {}

ByteTempBuffer::ByteTempBuffer(int bytes) : m_buf(nullptr), m_size(0), m_slot(-1) {
  if (bytes < 0 || bytes > INT_MAX - 15) throw_OutOfMemoryException();
  const int size = (bytes + 15) & ~15;
  lang_Globals& g = lang_Globals::get();

  if (g.m_tempBufferCount < lang_Globals::TEMP_BUFFER_SLOTS && size <= g.m_arenaSize - g.m_arenaUsed) {
    m_buf = g.m_arena + g.m_arenaUsed;
    m_size = size;
    m_slot = g.m_tempBufferCount;
    g.m_arenaUsed += size;
    g.m_tempBufferCount += 1;
    g.m_tempBuffers[m_slot].buf = m_buf;
    g.m_tempBuffers[m_slot].size = size;
    return;
  }

  // The arena is out of bytes or slots: this buffer lives on the heap and takes no
  // slot, so the stack discipline of the arena buffers is unaffected by it.
  // malloc's alignment (16 on this platform) matches that of arena buffers.
  m_buf = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 16));
  if (!m_buf) throw_OutOfMemoryException();
  m_size = size;
}

ByteTempBuffer::~ByteTempBuffer() {
  if (!m_buf) return;
  if (m_slot < 0) {
    std::free(m_buf);
    return;
  }
  lang_Globals& g = *GlobalStorage::sm_instance.m_lang;
  g.m_tempBuffers[m_slot].buf = nullptr;
  // Only the top slot frees arena bytes; it also frees every released slot below it,
  // so buffers released out of order are reclaimed once those above them are gone.
  if (m_slot == g.m_tempBufferCount - 1) {
    while (g.m_tempBufferCount > 0 && !g.m_tempBuffers[g.m_tempBufferCount - 1].buf) {
      g.m_tempBufferCount -= 1;
      g.m_arenaUsed -= g.m_tempBuffers[g.m_tempBufferCount].size;
    }
  }
}

}  // namespace lang
