#ifndef LANG_PTR_H
#define LANG_PTR_H

#include <lang/Object.h>

namespace lang {

/// Intrusive smart pointer over a type derived from lang::Object.
///
/// A non-null pointer accounts for one unit of the pointee's count. Several Ptr made
/// separately from one raw pointer add up, since the count is in the object. Raw
/// pointers obtained from a Ptr only borrow.
template <class T>
class Ptr {
 public:
  Ptr() : m_o(nullptr) {}
  Ptr(T* o) : m_o(o) {
    if (m_o) m_o->addReference();
  }
  Ptr(const Ptr& other) : m_o(other.m_o) {
    if (m_o) m_o->addReference();
  }
  template <class U>
  Ptr(const Ptr<U>& other) : m_o(other.ptr()) {
    if (m_o) m_o->addReference();
  }
  ~Ptr() {
    if (m_o) m_o->release();
  }

  /// The new pointee is counted before the old one is released, so assigning the
  /// pointer already held (or a pointer the old pointee owns) is safe.
  Ptr& operator=(T* o) {
    if (o) o->addReference();
    T* old = m_o;
    m_o = o;
    if (old) old->release();
    return *this;
  }
  Ptr& operator=(const Ptr& other) { return *this = other.m_o; }

  T* operator->() const { return m_o; }
  T& operator*() const { return *m_o; }
  operator T*() const { return m_o; }
  T* ptr() const { return m_o; }

 private:
  T* m_o;  // the pointee, or null
};

}  // namespace lang

#endif
