// Texts of strings and exception messages, for comparing them in tests.
#ifndef TESTS_SUPPORT_MESSAGES_H
#define TESTS_SUPPORT_MESSAGES_H

#include <lang/String.h>
#include <lang/Throwable.h>

#include <gtest/gtest.h>

#include <string>

namespace zutest {

/// The bytes of a string (length-based: texts longer than the c_str ring come whole).
inline std::string text(const lang::String& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

/// The expanded message of an exception.
inline std::string message(const lang::Throwable& e) { return text(e.getMessage().format()); }

/// The message of the E that f throws; a test failure (and "") when f throws nothing
/// or another engine exception.
template <class E, class F>
std::string thrown(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return message(e);
  } catch (const lang::Throwable& e) {
    ADD_FAILURE() << "another exception was thrown: " << message(e);
    return "";
  }
  ADD_FAILURE() << "nothing was thrown";
  return "";
}

}  // namespace zutest

#endif
