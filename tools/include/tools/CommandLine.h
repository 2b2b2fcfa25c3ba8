// The command line of a data tool, and the frame that reports its errors.
#ifndef TOOLS_COMMANDLINE_H
#define TOOLS_COMMANDLINE_H

#include <functional>
#include <string>
#include <vector>

namespace tools {

/// Options and arguments of one run: "--name=value" or "--name value" for the options
/// that take a value, "--name" for flags, everything else positional; "--" ends the
/// options. An option given twice keeps every value (values) and its last (value).
class CommandLine {
 public:
  /// Throws ToolError for an option that is neither in valueOptions nor in flags, a
  /// value option without a value, and a flag given a value.
  CommandLine(int argc, const char* const* argv, const std::vector<std::string>& valueOptions,
              const std::vector<std::string>& flags);

  /// True when the flag or the value option was given.
  bool has(const std::string& name) const;
  /// The option's last value, or def.
  std::string value(const std::string& name, const std::string& def = std::string()) const;
  /// Every value of the option, in order.
  std::vector<std::string> values(const std::string& name) const;
  /// The option's last value as a whole number from min to max, or def. Throws
  /// ToolError "--<name> must be a whole number from <min> to <max>".
  long long number(const std::string& name, long long def, long long min, long long max) const;
  /// The positional arguments, in order.
  const std::vector<std::string>& positional() const { return m_positional; }

 private:
  std::vector<std::pair<std::string, std::string>> m_options;  // name (no dashes), value
  std::vector<std::string> m_positional;
};

/// Runs a tool's body and returns its status. A ToolError or an engine exception
/// (lang::Throwable) is printed to the standard error as "<tool>: <message>" and gives
/// the status 1.
int runTool(const char* tool, const std::function<int()>& body);

}  // namespace tools

#endif
