#ifndef LUA_LUAFUNCTOR_H
#define LUA_LUAFUNCTOR_H

#include <cstring>
#include <type_traits>

namespace lua {

/// The three words a native closure carries as its upvalues 1, 2 and 3: the native
/// object's address and the member function pointer (two words on this ABI; a virtual
/// member function is called through the object's virtual table). Nothing else is
/// allocated per function. The object is borrowed: it must outlive every script call
/// that can reach the closure.
class LuaFunctor {
 public:
  enum { WORDS = 3 };

  /// All words null.
  LuaFunctor() : m_words{} {}

  /// object and one of its member functions (of C or of a base of C).
  template <class C, class M>
  LuaFunctor(C* object, M method) {
    static_assert(std::is_member_function_pointer<M>::value, "a member function is needed");
    static_assert(sizeof(M) == 2 * sizeof(void*), "member function pointers take two words");
    m_words[0] = static_cast<void*>(object);
    std::memcpy(&m_words[1], &method, sizeof(M));
  }

  /// The same member function with another object: how a table of member functions
  /// (lua::LuaMethod) is bound to the object that registers it.
  template <class C>
  LuaFunctor boundTo(C* object) const {
    LuaFunctor bound(*this);
    bound.m_words[0] = static_cast<void*>(object);
    return bound;
  }

  /// The object, as the class it was stored as.
  template <class C>
  C* object() const {
    return static_cast<C*>(m_words[0]);
  }
  /// The member function, as the type it was stored as.
  template <class M>
  M method() const {
    M m;
    std::memcpy(&m, &m_words[1], sizeof(M));
    return m;
  }

  void* m_words[WORDS];  // object address, then the member function's two words
};

}  // namespace lua

#endif
