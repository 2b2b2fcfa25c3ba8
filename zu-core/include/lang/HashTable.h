#ifndef LANG_HASHTABLE_H
#define LANG_HASHTABLE_H

#include <lang/Hash.h>
#include <lang/Object.h>
#include <lang/OutOfMemoryException.h>
#include <lang/String.h>

#include <new>

namespace lang {

/// The capacity that follows n: the first of 37, 67, 131, 257, 521, 1031, 2053, 4099,
/// 8209, 16411, 32771, 65543 and 129403 above n; beyond them n + 129403 made odd.
int Hashtable_getLargerInt(int n);

/// One slot of a chain. A new pair holds K(), V(), no next pair and is vacant.
template <class K, class V>
class HashtablePair {
 public:
  HashtablePair() : m_key(), m_value(), m_next(nullptr), m_used(false), m_hash(0) {}

  K m_key;                // the entry's key; a vacant pair may keep a stale one
  V m_value;              // the entry's value
  HashtablePair* m_next;  // next pair of the chain, or null
  bool m_used;            // true while the pair holds an entry
  int m_hash;             // the hash of m_key, set with it: lookups compare it first
};

template <class K, class V, class H>
class HashtableIterator;

/// Chained hash map with a default value.
///
/// The bucket array holds the first pair of every chain; further pairs are allocated
/// one at a time and linked behind it. Removing an entry frees a linked pair, or
/// leaves a bucket's own pair vacant for a later insertion; clear() keeps every pair,
/// vacant. Growth and destruction free the rest.
///
/// Iteration order is part of the contract (callers pick "the first" entry by it):
/// buckets in ascending index, each chain from the bucket's own pair. A key's bucket is
/// its hash with the sign bit cleared, modulo the capacity. A key placed into a chain
/// takes the chain's last vacant pair; without one, a new pair is linked directly
/// behind the bucket's own pair (keys k1, k2, k3 of one bucket iterate k1, k3, k2).
///
/// Capacities climb lang::Hashtable_getLargerInt from 37. operator[] grows the table
/// before its lookup whenever count + 1 reaches the limit (capacity * 0.75 in single
/// precision, truncated), also for a key that is present; nothing else grows it.
///
/// Not locked, and even get() and the const get() write into the table (they prepare
/// the key's pair), so a table is used by one thread at a time. An insertion or removal
/// invalidates iterators and references to values.
///
/// Allocation failures throw lang::OutOfMemoryException and leave the table as it was.
template <class K, class V, class H = Hash<K> >
class Hashtable : public Object {
 public:
  typedef HashtablePair<K, V> Pair;

  /// An empty table: no bucket array until the first operator[].
  Hashtable() : m_defaultValue(), m_missValue() { defaults(); }
  ~Hashtable() override { destroy(); }

  /// Replaces the contents with a copy of other's: the same capacity, each chain
  /// rebuilt from other's iteration order. A source without entries leaves this table
  /// empty, without a bucket array.
  Hashtable& operator=(const Hashtable& other);

  /// The value of key's entry; an absent key is inserted with the default value V().
  V& operator[](const K& key);

  /// The value of key's entry, or V() when the key is absent. For an absent key the
  /// reference is to a scratch value: writing through it changes no entry and not the
  /// default. Prepares the key's pair like an insertion would, without adding it.
  V& get(const K& key);
  const V& get(const K& key) const;

  /// True when an entry for key exists. No side effect.
  bool containsKey(const K& key) const;

  /// Removes key's entry, if any. The capacity never shrinks.
  void remove(const K& key);

  /// Removes every entry; keeps the capacity and every pair.
  void clear();

  /// The number of entries.
  int size() const { return m_count; }

  /// The number of buckets; 0 until the first operator[].
  int capacity() const { return m_cap; }

  /// The pairs linked into chains since the last growth (kept for inspection only).
  int overflowCount() const { return m_overflow; }

 private:
  friend class HashtableIterator<K, V, H>;

  int m_cap;               // buckets; 0 until the first growth
  Pair* m_table;           // bucket array of m_cap pairs, each the head of its chain
  float m_loadFactor;      // 0.75 in every table
  int m_count;             // used pairs
  int m_limit;             // m_cap * m_loadFactor, truncated: operator[] grows at m_count + 1
  V m_defaultValue;        // V(): the value of new entries and of misses
  mutable int m_overflow;  // pairs linked singly since the last growth
  V m_missValue;           // what non-const get() hands out for an absent key

  Hashtable(const Hashtable&) = delete;

  void defaults();
  void destroy();
  Pair* allocateTable(int n) const;
  Pair* getPair(Pair* table, int cap, const K& key, int hash) const;
  void grow();
  V& insert(const K& key);
  void placeAll(const Pair* from, int fromCap, Pair* to, int toCap) const;
  static void freeTable(Pair* table, int cap);
  static int bucketOf(int hash, int cap) { return int((unsigned(hash) & 0x7FFFFFFFu) % unsigned(cap)); }
};

// Key equality: == for plain keys, compareTo for strings.
template <class K>
inline bool Hashtable_keysEqual(const K& a, const K& b) {
  return a == b;
}
inline bool Hashtable_keysEqual(const String& a, const String& b) { return a.compareTo(b) == 0; }

/// Walks the entries of a table in its iteration order.
///
/// Stands before the first entry; next() moves to the following one. The iterator is
/// valid while its table is neither inserted into nor removed from; the current value
/// may be changed through value().
template <class K, class V, class H = Hash<K> >
class HashtableIterator {
 public:
  explicit HashtableIterator(Hashtable<K, V, H>& table) : m_table(&table), m_bucket(-1), m_pair(nullptr) {}

  /// Moves to the next entry; false when none is left.
  bool next();
  /// The current entry's key (after next() returned true).
  const K& key() const { return m_pair->m_key; }
  /// The current entry's value (after next() returned true).
  V& value() const { return m_pair->m_value; }

 private:
  Hashtable<K, V, H>* m_table;      // the table walked, borrowed
  int m_bucket;                     // current bucket; -1 before the first
  HashtablePair<K, V>* m_pair;      // current pair, or null
};

// ---------------------------------------------------------------------------------
// Inline definitions

template <class K, class V, class H>
void Hashtable<K, V, H>::defaults() {
  m_cap = 0;
  m_table = nullptr;
  m_loadFactor = 0.75f;
  m_count = 0;
  m_limit = 0;
  m_defaultValue = V();
  m_overflow = 0;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::destroy() {
  if (!m_table) return;
  freeTable(m_table, m_cap);
  defaults();
}

template <class K, class V, class H>
void Hashtable<K, V, H>::freeTable(Pair* table, int cap) {
  if (!table) return;
  for (int i = 0; i < cap; ++i) {
    Pair* p = table[i].m_next;
    while (p) {
      Pair* next = p->m_next;
      delete p;
      p = next;
    }
  }
  delete[] table;
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::allocateTable(int n) const {
  // Array new destroys the pairs it made and frees the block when a constructor throws.
  Pair* table = new (std::nothrow) Pair[size_t(n)];
  if (!table) throw_OutOfMemoryException();
  return table;
}

// hash is H()(key), which the callers have at hand.
template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::getPair(Pair* table, int cap, const K& key,
                                                              int hash) const {
  Pair* const head = &table[bucketOf(hash, cap)];
  Pair* vacant = nullptr;  // the last vacant pair passed
  for (Pair* p = head; p; p = p->m_next) {
    if (!p->m_used)
      vacant = p;
    else if (p->m_hash == hash && Hashtable_keysEqual(p->m_key, key))
      return p;
  }
  if (!vacant) {
    vacant = new (std::nothrow) Pair;
    if (!vacant) throw_OutOfMemoryException();
    ++m_overflow;
    vacant->m_next = head->m_next;
    head->m_next = vacant;
  }
  // The pair stays vacant: the caller decides whether it becomes an entry.
  vacant->m_key = key;
  vacant->m_hash = hash;
  vacant->m_value = m_defaultValue;
  return vacant;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::placeAll(const Pair* from, int fromCap, Pair* to, int toCap) const {
  for (int i = 0; i < fromCap; ++i)
    for (const Pair* p = &from[i]; p; p = p->m_next)
      if (p->m_used) {
        Pair* target = getPair(to, toCap, p->m_key, p->m_hash);
        target->m_value = p->m_value;
        target->m_used = true;
      }
}

template <class K, class V, class H>
void Hashtable<K, V, H>::grow() {
  // The new array is filled completely before the old one goes, so a failure on the
  // way leaves the table untouched.
  const int newCap = Hashtable_getLargerInt(m_cap);
  Pair* newTable = allocateTable(newCap);
  const int oldOverflow = m_overflow;
  m_overflow = 0;
  try {
    placeAll(m_table, m_cap, newTable, newCap);
  } catch (...) {
    freeTable(newTable, newCap);
    m_overflow = oldOverflow;
    throw;
  }
  freeTable(m_table, m_cap);
  m_table = newTable;
  m_cap = newCap;
  m_limit = int(float(newCap) * m_loadFactor);
}

template <class K, class V, class H>
V& Hashtable<K, V, H>::insert(const K& key) {
  Pair* p = getPair(m_table, m_cap, key, H()(key));
  if (!p->m_used) {
    p->m_used = true;
    ++m_count;
  }
  return p->m_value;
}

template <class K, class V, class H>
V& Hashtable<K, V, H>::operator[](const K& key) {
  if (m_count + 1 >= m_limit) {
    // key may live in a pair that the growth frees.
    const K copy(key);
    grow();
    return insert(copy);
  }
  return insert(key);
}

template <class K, class V, class H>
V& Hashtable<K, V, H>::get(const K& key) {
  if (m_cap > 0) {
    Pair* p = getPair(m_table, m_cap, key, H()(key));
    if (p->m_used) return p->m_value;
  }
  m_missValue = m_defaultValue;
  return m_missValue;
}

template <class K, class V, class H>
const V& Hashtable<K, V, H>::get(const K& key) const {
  if (m_cap > 0) {
    const Pair* p = getPair(m_table, m_cap, key, H()(key));
    if (p->m_used) return p->m_value;
  }
  return m_defaultValue;
}

template <class K, class V, class H>
bool Hashtable<K, V, H>::containsKey(const K& key) const {
  if (m_count == 0) return false;
  const int hash = H()(key);
  for (const Pair* p = &m_table[bucketOf(hash, m_cap)]; p; p = p->m_next)
    if (p->m_used && p->m_hash == hash && Hashtable_keysEqual(p->m_key, key)) return true;
  return false;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::remove(const K& key) {
  if (!m_table) return;
  const int hash = H()(key);
  Pair* prev = nullptr;
  for (Pair* p = &m_table[bucketOf(hash, m_cap)]; p; prev = p, p = p->m_next) {
    if (!p->m_used || p->m_hash != hash || !Hashtable_keysEqual(p->m_key, key)) continue;
    // key may be this very pair's key: nothing reads it after this point.
    p->m_used = false;
    p->m_value = V();
    p->m_key = K();
    --m_count;
    if (prev) {  // a linked pair; the bucket's own pair stays in place
      prev->m_next = p->m_next;
      delete p;
    }
    return;
  }
}

template <class K, class V, class H>
void Hashtable<K, V, H>::clear() {
  for (int i = 0; i < m_cap; ++i)
    for (Pair* p = &m_table[i]; p; p = p->m_next)
      if (p->m_used) {
        p->m_used = false;
        p->m_key = K();
        p->m_value = V();
        --m_count;
      }
}

template <class K, class V, class H>
Hashtable<K, V, H>& Hashtable<K, V, H>::operator=(const Hashtable& other) {
  if (&other == this) return *this;
  if (other.m_count <= 0) {
    destroy();
    return *this;
  }
  // Built aside first, so that a failure leaves this table as it was.
  Pair* table = allocateTable(other.m_cap);
  const int oldOverflow = m_overflow;
  try {
    placeAll(other.m_table, other.m_cap, table, other.m_cap);
  } catch (...) {
    freeTable(table, other.m_cap);
    m_overflow = oldOverflow;
    throw;
  }
  destroy();
  m_table = table;
  m_cap = other.m_cap;
  m_loadFactor = other.m_loadFactor;
  m_count = other.m_count;
  m_limit = other.m_limit;
  m_defaultValue = other.m_defaultValue;
  m_overflow = 0;
  return *this;
}

template <class K, class V, class H>
bool HashtableIterator<K, V, H>::next() {
  HashtablePair<K, V>* p = m_pair ? m_pair->m_next : nullptr;
  for (;;) {
    for (; p; p = p->m_next)
      if (p->m_used) {
        m_pair = p;
        return true;
      }
    if (m_bucket + 1 >= m_table->m_cap) {
      m_bucket = m_table->m_cap;
      m_pair = nullptr;
      return false;
    }
    p = &m_table->m_table[++m_bucket];
  }
}

}  // namespace lang

#endif
