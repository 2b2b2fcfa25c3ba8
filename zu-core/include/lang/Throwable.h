#ifndef LANG_THROWABLE_H
#define LANG_THROWABLE_H

#include <lang/Format.h>

namespace lang {

/// Root of the engine's exception tree. An exception holds nothing but its message,
/// an unexpanded lang::Format; the classes below it add no field and no virtual
/// operation, so an exception is told apart only by its static class at the throw.
/// Catch lang::Exception by reference to survive any engine failure.
///
/// The message keeps its template and string arguments alive through their shared
/// pool blocks, so it may name a string the thrower has since destroyed. Built,
/// thrown and caught on one thread, like every string.
class Throwable {
 public:
  /// An empty message.
  Throwable() {}
  /// Copies the message and expands it once for the debug log, so a malformed
  /// template throws lang::FormatException here, before this exception is thrown.
  Throwable(const Format& msg);

  /// The message, unexpanded; expand it with lang::Format::format() to show it.
  const Format& getMessage() const { return m_msg; }

  /// The fatal report: writes "ERROR: <message>\n" to standard output (bytes that are
  /// not text escaped as Debug::printable does), flushes it and ends the process with a
  /// non-zero exit code. Never returns.
  [[noreturn]] void showExceptionDialog() const;

 private:
  Format m_msg;  // the message template with its arguments
};

/// Throws a copy of e, with E as the thrown class. Every throw of the engine goes
/// through here, spelled one way: lang::throwError(E(lang::Format("template {0}", arg))).
template <class E>
[[noreturn]] void throwError(E e) {
  throw e;
}

}  // namespace lang

#endif
