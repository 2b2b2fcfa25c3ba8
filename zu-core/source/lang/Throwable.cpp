#include <lang/Throwable.h>

#include <lang/Debug.h>

#include <cstdio>
#include <cstdlib>

namespace lang {

Throwable::Throwable(const Format& msg) : m_msg(msg) {
  // Expanding here is what makes a malformed template fail at the throw site rather
  // than later, when the message is shown; the text itself only feeds the log.
  char buf[256];
  m_msg.format(buf, sizeof(buf));
  Debug::printf("Created Throwable( \"%s\" )\n", buf);
}

void Throwable::showExceptionDialog() const {
  String text = m_msg.format();
  // c_str would cut a long message at the ring's size; print it by length instead.
  std::printf("ERROR: %.*s\n", text.length(), text.data());
  std::fflush(stdout);
  // _Exit, not exit: other threads (the audio refill) may still be running, and
  // static destructors must not run under them.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace lang
