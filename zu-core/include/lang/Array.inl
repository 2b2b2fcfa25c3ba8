// Inline member definitions of lang::Array, included by lang/Array.h only.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace lang {

// Declared here as well as in lang/OutOfMemoryException.h so that the container does
// not pull the exception and string headers into every user (the string pool itself
// is built on arrays).
[[noreturn]] void throw_OutOfMemoryException();

template <class T>
Array<T>::Array() : m_a(nullptr), m_size(0), m_cap(0) {}

template <class T>
Array<T>::Array(const Array& other) : m_a(nullptr), m_size(0), m_cap(0) {
  *this = other;
}

template <class T>
Array<T>::~Array() {
  deleteArray(m_a);
}

template <class T>
Array<T>& Array<T>::operator=(const Array& other) {
  // No self-assignment test is needed: resizing to the own size does nothing and
  // each element is assigned to itself.
  resize(other.m_size);
  for (int i = 0; i < m_size; ++i) m_a[i] = other.m_a[i];
  return *this;
}

template <class T>
inline void Array<T>::add(const T& item) {
  // With room left the block stays where it is, and so does item when it lives in
  // this array.
  if (__builtin_expect(m_size < m_cap, 1)) {
    ++m_size;
    m_a[m_size - 1] = item;
    return;
  }
  addGrowing(item);
}

template <class T>
void Array<T>::addGrowing(const T& item) {
  // The copy is taken before the block moves: item may live in this array.
  T copy(item);
  if (m_size == INT_MAX) throw_OutOfMemoryException();
  setNewCapacity(m_size + 1);
  ++m_size;
  m_a[m_size - 1] = copy;
}

template <class T>
void Array<T>::remove(int index) {
  for (int k = index; k < m_size - 1; ++k) m_a[k] = m_a[k + 1];
  --m_size;
  m_a[m_size] = T();
}

template <class T>
void Array<T>::resize(int size, const T& fill) {
  if (size < 0) throw_OutOfMemoryException();
  // fill may be an element of this array that the growth moves or the shrink resets.
  T copy(fill);
  if (m_cap < size) setNewCapacity(size);
  for (int i = m_size; i < size; ++i) m_a[i] = copy;
  for (int i = size; i < m_size; ++i) m_a[i] = T();
  m_size = size;
}

template <class T>
void Array<T>::setNewCapacity(int capacity) {
  if (capacity < 0) throw_OutOfMemoryException();

  // Double, but never below 32 bytes' worth of elements: 2 * m_cap * sizeof(T) < 32
  // is the same as 2 * m_cap < ceil(32 / sizeof(T)), which cannot overflow.
  const std::int64_t minCount = (32 + sizeof(T) - 1) / sizeof(T);
  std::int64_t cap = std::int64_t(m_cap) * 2;
  if (cap < minCount) cap = minCount;
  if (cap < capacity) cap = capacity;
  if (cap > INT_MAX) cap = INT_MAX;  // still >= capacity
  if (std::uint64_t(cap) > std::uint64_t(PTRDIFF_MAX) / sizeof(T)) throw_OutOfMemoryException();

  // The new block is complete before anything of the array changes, so a failure
  // leaves the array as it was.
  T* a = newArray(int(cap));
  const int n = m_size < int(cap) ? m_size : int(cap);
  if (std::is_trivially_copyable<T>::value) {
    // Resetting the old slots would be invisible: the block is freed right after.
    if (n > 0) std::memcpy(static_cast<void*>(a), static_cast<const void*>(m_a), sizeof(T) * n);
  } else {
    for (int i = 0; i < n; ++i) {
      a[i] = m_a[i];
      m_a[i] = T();
    }
  }
  deleteArray(m_a);
  m_a = a;
  m_cap = int(cap);
}

template <class T>
T* Array<T>::newArray(int count) {
  if (count < 0) throw_OutOfMemoryException();
  // Array new remembers the count for deleteArray, constructs first to last and, if
  // a constructor throws, destroys the constructed elements and frees the block.
  T* a = new (std::nothrow) T[count];
  if (!a) throw_OutOfMemoryException();
  return a;
}

template <class T>
void Array<T>::deleteArray(T* a) {
  delete[] a;
}

}  // namespace lang
