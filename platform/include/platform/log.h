#ifndef PLATFORM_LOG_H
#define PLATFORM_LOG_H

// The system log: short lines for whoever runs the program, written to standard error
// as "<tag>: <text>".
//
// Secrets: a text registered with addLogSecret never appears in a line. Every line's text
// (not its tag) is searched for every registered text, and each occurrence is replaced
// by "[hidden]" before the line leaves this facility (to standard error or to a test's sink). Callers
// still never build a line from a secret on purpose; the mask is a second fence.
//
// Any thread may write; lines are never interleaved.

#include <functional>
#include <string>

namespace platform {

/// Writes one line: tag, ": ", the text with secrets masked, and a line end. A line end
/// inside the text is written as a blank, so one call is always one line.
void systemLog(const char* tag, const std::string& text);

/// From now on every line has each occurrence of secret replaced by "[hidden]". Texts
/// shorter than 4 bytes are not registered (they would mask ordinary words); such a
/// secret must not be logged at all.
void addLogSecret(const std::string& secret);

/// Where lines go instead of standard error (the finished line, without its line end);
/// an empty function restores standard error. For tests.
void setLogSink(std::function<void(const std::string& line)> sink);

}  // namespace platform

#endif
