#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

namespace lang {

/// Base of every reference-counted engine object.
///
/// The count lives in the object and is never copied: a copy starts at 0. It counts the
/// lang::Ptr instances (and other counted holders) that hold the object; the last one
/// to let go deletes the object through the virtual destructor. The count is a plain
/// integer: an object shared between threads is touched only under a common lock.
class Object {
 public:
  Object() : m_refs(0) {}
  Object(const Object&) : m_refs(0) {}
  /// Assignment keeps this object's own count: holders of this object are unchanged.
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {}

  /// Adds one holder.
  void addReference() { ++m_refs; }
  /// Removes one holder and deletes the object when it was the last.
  void release() {
    if (--m_refs == 0) delete this;
  }
  /// The number of holders.
  int references() const { return m_refs; }

 private:
  int m_refs;  // number of counted holders; starts at 0
};

}  // namespace lang

#endif
