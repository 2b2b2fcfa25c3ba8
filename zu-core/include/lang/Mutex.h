#ifndef LANG_MUTEX_H
#define LANG_MUTEX_H

#include <lang/Object.h>
#include <lang/Ptr.h>

#include <pthread.h>

namespace lang {

/// A recursive lock: the thread that holds it may lock it again, and must unlock it as
/// many times as it locked it.
///
/// Copies of a lang::Mutex share one lock. Copying and destroying a mutex change a
/// plain reference count: do both on one thread, or under another lock, never while a
/// second thread copies the same mutex.
class Mutex {
 public:
  /// The shared lock behind every copy of one lang::Mutex.
  class MutexImpl : public Object {
   public:
    MutexImpl();
    ~MutexImpl() override;

    pthread_mutex_t m_mutex;  // of the recursive type

   private:
    MutexImpl(const MutexImpl&) = delete;
    MutexImpl& operator=(const MutexImpl&) = delete;
  };

  /// A new unlocked mutex.
  Mutex();
  /// Releases this copy's share of the lock; the last copy destroys it, which must not
  /// happen while a thread holds it.
  ~Mutex();

  /// Waits until the lock is free or already held by the calling thread, then takes it.
  void lock();
  /// Gives back one level of the calling thread's hold; only the holder may call it.
  void unlock();
  /// Takes the lock like lock() when that needs no waiting and returns true; returns
  /// false at once when another thread holds it.
  bool tryLock();

 private:
  Ptr<MutexImpl> m_impl;  // shared by the copies of this mutex
};

}  // namespace lang

#endif
