/*
 * Creates the process's language globals, a string pool and a malloc'd arena for temporary
 * buffers, which init installs in GlobalStorage.
 */
#include <lang/Globals.h>

#include <lang/OutOfMemoryException.h>

#include <cstdlib>

namespace lang {

lang_Globals::lang_Globals(int stringPoolSize, int tempBufferSize)
    : m_arena(nullptr),
      m_arenaUsed(0),
      m_arenaSize(0),
      m_tempBuffers(),
      m_tempBufferCount(0),
      m_stringPool(stringPoolSize, 0, "String"),
      m_ringPos(0) {
  // At least one byte is requested, so a zero size still gets a pointer to check; the recorded
  // size stays 0.
  m_arena = static_cast<unsigned char*>(std::malloc(tempBufferSize > 0 ? tempBufferSize : 1));
  if (!m_arena) throw_OutOfMemoryException();
  m_arenaSize = tempBufferSize > 0 ? tempBufferSize : 0;
}

lang_Globals::~lang_Globals() {
  std::free(m_arena);
}

void lang_Globals::init() {
  delete GlobalStorage::sm_instance.m_lang;
  // Nulled before new, so a throwing constructor leaves no pointer to the deleted globals.
  GlobalStorage::sm_instance.m_lang = nullptr;
  GlobalStorage::sm_instance.m_lang = new lang_Globals(STRING_POOL_SIZE, ARENA_SIZE);
}

}  // namespace lang
