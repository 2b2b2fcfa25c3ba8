#include <lang/Throwable.h>

#include <lang/Debug.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
  // By length, not c_str: the ring would cut a long message. A message can carry raw
  // bytes of a file (a chunk's syntax error quotes its source), so they are escaped.
  const std::string shown = Debug::printable(text.data(), std::size_t(text.length()));
  std::printf("ERROR: %s\n", shown.c_str());
  std::fflush(stdout);
  // _Exit, not exit: other threads (the audio refill) may still be running, and
  // static destructors must not run under them.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace lang
