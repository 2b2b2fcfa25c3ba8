#include <lang/Debug.h>

namespace lang {

// Switched off: the format and its arguments are not looked at.
void Debug::printf(const char*, ...) {}

}  // namespace lang
