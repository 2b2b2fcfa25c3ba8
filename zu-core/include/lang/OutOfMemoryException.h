#ifndef LANG_OUTOFMEMORYEXCEPTION_H
#define LANG_OUTOFMEMORYEXCEPTION_H

#include <lang/Exception.h>

namespace lang {

/// An allocation failed. Its message is empty; building one allocates nothing from
/// the string pool.
class OutOfMemoryException : public Exception {
 public:
  OutOfMemoryException();
  OutOfMemoryException(const Format& msg) : Exception(msg) {}
};

/// Throws lang::OutOfMemoryException with an empty message. Called wherever a new[]
/// or a C-heap allocation yields nothing.
[[noreturn]] void throw_OutOfMemoryException();

}  // namespace lang

#endif
