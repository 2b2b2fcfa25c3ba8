#ifndef LANG_THREADINTERRUPTEDEXCEPTION_H
#define LANG_THREADINTERRUPTEDEXCEPTION_H

#include <lang/Exception.h>

namespace lang {

/// A thread's work was interrupted; the thread entry point ends the thread quietly
/// when its work function lets one escape.
class ThreadInterruptedException : public Exception {
 public:
  ThreadInterruptedException(const Format& msg) : Exception(msg) {}
};

}  // namespace lang

#endif
