#ifndef LANG_THREAD_H
#define LANG_THREAD_H

#include <lang/Functor.h>
#include <lang/Object.h>

#include <pthread.h>

namespace lang {

/// A thread that runs one call from its construction until the call returns.
///
/// Hold it in a lang::Ptr. The thread is joined when the object is destroyed, which
/// happens when the last lang::Ptr lets go: the owner must first make the work
/// function return (through state that both threads share, under a lang::Mutex), or
/// that release blocks until it does. A thread must not release the last reference to
/// its own lang::Thread. There is no way to stop a thread from outside.
///
/// A work function may end its thread early by throwing lang::ThreadInterruptedException,
/// which the thread swallows. Any other exception that escapes it ends the process.
class Thread : public Object {
 public:
  /// Starts a thread running a clone of the functor's call; the functor stays the
  /// caller's. Throws lang::Exception when the system cannot create a thread.
  explicit Thread(const Functor& func);
  /// Waits until the work function has returned, then frees the call.
  ~Thread() override;

  /// The thread's scheduling priority within its scheduling policy. Under Linux's
  /// default time-sharing policy that priority is always 0.
  int priority() const;
  /// Asks for a new priority within the thread's current policy (the policy is never
  /// changed). Best effort: a value the system refuses, such as any value but 0 under
  /// the default time-sharing policy, or one the process may not set, is ignored.
  void setPriority(int priority);

  /// Gives up the processor to other ready threads.
  static void yield();
  /// Blocks the calling thread for at least ms milliseconds.
  static void sleep(unsigned int ms);

 private:
  FuncBase* m_func;     // the call the thread runs; owned
  pthread_t m_thread;   // the running or finished, not yet joined, thread

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
};

/// Entry point of every lang::Thread; arg is the address of the thread's call
/// (a FuncBase**). Not for direct use.
void* threadFunc(void* arg);

}  // namespace lang

#endif
