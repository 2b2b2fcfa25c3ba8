#ifndef LANG_HASH_H
#define LANG_HASH_H

#include <lang/String.h>

namespace lang {

/// The hash functor of lang::Hashtable: a key's signed 32-bit hash. Equal keys hash
/// alike; nothing else is promised. Defined for the key types the tables use.
template <class K>
class Hash;

/// The 32 bits of the key unchanged.
template <>
class Hash<unsigned int> {
 public:
  int operator()(unsigned int key) const { return int(key); }
};

/// The key sign-extended.
template <>
class Hash<short> {
 public:
  int operator()(short key) const { return key; }
};

/// lang::String::hashCode: 0 for the empty string.
template <>
class Hash<String> {
 public:
  int operator()(const String& key) const { return key.hashCode(); }
};

}  // namespace lang

#endif
