#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang {

/// The debug log. Its output is switched off in this build: printf does nothing, and
/// callers must not depend on any effect of it.
class Debug {
 public:
  static void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace lang

#endif
