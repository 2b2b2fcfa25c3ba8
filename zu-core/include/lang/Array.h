#ifndef LANG_ARRAY_H
#define LANG_ARRAY_H

namespace lang {

/// Growable array: one contiguous block of elements, of which the first size() are
/// the contents.
///
/// Every slot of the block holds a constructed element from the moment the block is
/// made until the array is destroyed. Spare slots (size() to capacity() - 1) hold the
/// default value T() once they have been vacated, so they keep no string or object
/// alive. Elements move and are filled by assignment; the capacity never shrinks.
///
/// Growth doubles the capacity, to at least 32 bytes of elements and at least the
/// capacity asked for. A negative size, or a capacity whose byte count cannot be
/// allocated, throws lang::OutOfMemoryException and leaves the array unchanged.
///
/// Indices are not checked: callers keep them within 0 to size() - 1. Not locked: an
/// array shared between threads is used only under its owner's lock.
template <class T>
class Array {
 public:
  Array();
  Array(const Array& other);
  ~Array();

  Array& operator=(const Array& other);

  T& operator[](int index) { return m_a[index]; }
  const T& operator[](int index) const { return m_a[index]; }

  /// Number of elements in use.
  int size() const { return m_size; }
  /// Number of constructed slots in the block.
  int capacity() const { return m_cap; }
  /// The first element, contiguous with the rest; null while the array has no block.
  /// The address changes when the array grows.
  T* data() { return m_a; }
  const T* data() const { return m_a; }

  /// Appends a copy of item. item may be an element of this array, also when the
  /// call grows the block.
  void add(const T& item);
  /// Removes the element at index, moving the later ones down one place. The vacated
  /// last slot is reset to T(); the capacity does not change.
  void remove(int index);
  /// Makes size the number of elements: new slots are assigned fill, dropped slots
  /// are reset to T(). fill may be an element of this array. Resizing to 0 empties
  /// the array and keeps its block.
  void resize(int size, const T& fill = T());
  /// Grows the block to at least the given capacity (and at least twice the current
  /// one); the contents are kept.
  void setNewCapacity(int capacity);

  /// A new block of count default-constructed elements, to be freed with deleteArray.
  static T* newArray(int count);
  /// Destroys every element of a block made by newArray, last first, and frees it.
  /// Null is ignored.
  static void deleteArray(T* a);

 private:
  T* m_a;      // element block, owned; null until the first growth
  int m_size;  // elements in use
  int m_cap;   // constructed slots in m_a

  /// add() when the block is full.
  void addGrowing(const T& item);
};

}  // namespace lang

#include <lang/Array.inl>

#endif
