/*
 * Collects written bytes in a heap array that the stream owns and deletes in its destructor. Each
 * write appends to the end of that array.
 */
#include <io/ByteArrayOutputStream.h>
#include <lang/OutOfMemoryException.h>

#include <climits>
#include <cstring>
#include <new>

namespace io {

// The array is made with nothrow new, so a failed allocation turns into the library's
// out-of-memory exception. If reserving the capacity throws, the array is deleted here, because no
// destructor runs for a constructor that throws.
ByteArrayOutputStream::ByteArrayOutputStream(int capacity) {
  m_data = new (std::nothrow) lang::Array<unsigned char>;
  if (!m_data) lang::throw_OutOfMemoryException();
  if (capacity > 0) {
    try {
      m_data->setNewCapacity(capacity);
    } catch (...) {
      delete m_data;
      throw;
    }
  }
}

ByteArrayOutputStream::~ByteArrayOutputStream() { delete m_data; }

void ByteArrayOutputStream::write(const void* data, int size) {
  if (size <= 0) return;
  const int old = m_data->size();
  // Keeps old + size from passing INT_MAX. For example, old 2147483000 plus size 1000 is refused
  // before anything changes.
  if (size > INT_MAX - old) lang::throw_OutOfMemoryException();
  // data may lie in our own array, which the resize can move: copy through an offset
  // when it does.
  const unsigned char* src = static_cast<const unsigned char*>(data);
  const unsigned char* own = m_data->data();
  // The range tested reaches the capacity, not just the size. A source in the reserved tail is
  // therefore also copied through its offset after the resize.
  if (own && src >= own && src < own + m_data->capacity()) {
    const size_t at = size_t(src - own);
    m_data->resize(old + size);
    std::memmove(m_data->data() + old, m_data->data() + at, size_t(size));
  } else {
    m_data->resize(old + size);
    std::memcpy(m_data->data() + old, src, size_t(size));
  }
}

lang::String ByteArrayOutputStream::toString() const { return "ByteArrayOutputStream"; }

}  // namespace io
