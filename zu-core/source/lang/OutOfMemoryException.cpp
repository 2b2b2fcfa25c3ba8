#include <lang/OutOfMemoryException.h>

namespace lang {

// The empty message allocates nothing from the string pool, so an out-of-memory
// failure of the pool itself can still be reported.
OutOfMemoryException::OutOfMemoryException() {}

void throw_OutOfMemoryException() {
  lang::throwError(OutOfMemoryException());
}

}  // namespace lang
