#ifndef LANG_EXCEPTION_H
#define LANG_EXCEPTION_H

#include <lang/Throwable.h>

namespace lang {

/// General failure: the class that callers catch.
class Exception : public Throwable {
 public:
  Exception(const Format& msg) : Throwable(msg) {}

 protected:
  /// An empty message, for lang::OutOfMemoryException.
  Exception() {}
};

}  // namespace lang

#endif
