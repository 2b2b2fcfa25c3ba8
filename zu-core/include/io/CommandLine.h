#ifndef IO_COMMANDLINE_H
#define IO_COMMANDLINE_H

// The command line of every program of the project (the game, the data tools, the frame
// harness): options "--name=value" (or "--name value" where the program allows it) and
// flags "--name", anything else positional; "--" ends the options. Each program names
// its options and words its own messages from the error's kind.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace io {

/// A command line that does not fit the program's options. what() is the data tools'
/// wording ("unknown option --x", "--x needs a value", "--x takes no value").
class CommandLineError : public std::runtime_error {
 public:
  enum Kind { UNKNOWN_OPTION, NEEDS_VALUE, TAKES_NO_VALUE };
  CommandLineError(Kind kind, const std::string& option, const std::string& message)
      : std::runtime_error(message), kind(kind), option(option) {}
  Kind kind;
  std::string option;  // as typed, with its dashes and without its value ("--data-dir")
};

class CommandLine {
 public:
  /// How a value option takes its value: "--name=value" only, or also "--name value".
  enum ValueForm { JOINED_ONLY, JOINED_OR_NEXT };

  /// Parses argv[1..argc). Throws CommandLineError, for the first option in order that
  /// is neither in valueOptions nor in flags (names without dashes), is a value option
  /// without a value, or is a flag given a value.
  CommandLine(int argc, const char* const* argv, const std::vector<std::string>& valueOptions,
              const std::vector<std::string>& flags, ValueForm form = JOINED_OR_NEXT);

  /// True when the flag or the value option was given.
  bool has(const std::string& name) const;
  /// The option's last value, or def.
  std::string value(const std::string& name, const std::string& def = std::string()) const;
  /// Every value of the option, in order.
  std::vector<std::string> values(const std::string& name) const;
  /// The option's last value as a whole number from min to max, or def. Throws
  /// std::invalid_argument "--<name> must be a whole number from <min> to <max>".
  long long number(const std::string& name, long long def, long long min, long long max) const;
  /// Every option given (name without dashes, value; "" for a flag), in order.
  const std::vector<std::pair<std::string, std::string>>& options() const { return m_options; }
  /// The positional arguments, in order.
  const std::vector<std::string>& positional() const { return m_positional; }

 private:
  std::vector<std::pair<std::string, std::string>> m_options;
  std::vector<std::string> m_positional;
};

}  // namespace io

#endif
