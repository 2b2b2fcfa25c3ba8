// Texts of strings and exception messages, for comparing them in tests. Read every
// message through these: they take the text by length, where c_str() would cut a
// long one at the ring buffer's size.
#ifndef TESTS_SUPPORT_MESSAGES_H
#define TESTS_SUPPORT_MESSAGES_H

#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/String.h>
#include <lang/Throwable.h>

#include <gtest/gtest.h>

#include <functional>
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

/// What f throws, for tables of failure cases: "" when it throws nothing; otherwise the
/// class of the engine exception ("corrupt" for io::DataCorruptedException, "io" for
/// another io::IOException, "lang" for another lang::Exception), ": " and its message.
/// Any other exception passes on.
inline std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const io::DataCorruptedException& e) {
    return "corrupt: " + message(e);
  } catch (const io::IOException& e) {
    return "io: " + message(e);
  } catch (const lang::Exception& e) {
    return "lang: " + message(e);
  }
  return "";
}

}  // namespace zutest

#endif
