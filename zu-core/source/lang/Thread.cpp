#include <lang/Thread.h>

#include <lang/Exception.h>
#include <lang/ThreadInterruptedException.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace lang {

void* threadFunc(void* arg) {
  FuncBase* func = *static_cast<FuncBase**>(arg);
  try {
    (*func)();
  } catch (const ThreadInterruptedException&) {
    // An interrupted thread simply ends; its owner learns of it through shared state.
  }
  pthread_exit(nullptr);
}

Thread::Thread(const Functor& func) : m_func(func.m_f->clone()), m_thread() {
  // The new thread reads m_func through its address, so the call must be in place
  // before the thread starts; this object outlives the thread because the destructor
  // joins it.
  const int err = pthread_create(&m_thread, nullptr, threadFunc, &m_func);
  if (err != 0) {
    delete m_func;
    m_func = nullptr;
    lang::throwError(Exception(Format("Failed to create thread: {0}", std::strerror(err))));
  }
}

Thread::~Thread() {
  pthread_join(m_thread, nullptr);
  delete m_func;
}

int Thread::priority() const {
  int policy = 0;
  sched_param param;
  std::memset(&param, 0, sizeof(param));
  if (pthread_getschedparam(m_thread, &policy, &param) != 0) return 0;
  return param.sched_priority;
}

void Thread::setPriority(int priority) {
  int policy = 0;
  sched_param param;
  std::memset(&param, 0, sizeof(param));
  if (pthread_getschedparam(m_thread, &policy, &param) != 0) return;
  // The policy read back is passed on unchanged: a thread never moves to a real-time
  // policy here. Linux's time-sharing policy knows only priority 0 and refuses every
  // other value with EINVAL; real-time policies may refuse for lack of privilege.
  // Either refusal leaves the thread as it was, which is all a caller can expect.
  param.sched_priority = priority;
  (void)pthread_setschedparam(m_thread, policy, &param);
}

void Thread::yield() { sched_yield(); }

void Thread::sleep(unsigned int ms) {
  // Pieces of at most one second keep every request within what the system call
  // accepts; a piece cut short by a signal goes on with what is left of it.
  while (ms > 0) {
    const unsigned int piece = ms > 1000 ? 1000 : ms;
    timespec left;
    left.tv_sec = piece / 1000;
    left.tv_nsec = long(piece % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    ms -= piece;
  }
}

}  // namespace lang
