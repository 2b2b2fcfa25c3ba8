// Command lines: one parser for every program, so that an option is spelt, given and
// refused the same way everywhere.
#include <io/CommandLine.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace io {

namespace {

// A linear search with exact, case-sensitive matching.
bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv, const std::vector<std::string>& valueOptions,
                         const std::vector<std::string>& flags, ValueForm form) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An argument is positional if options have ended, if it is shorter than three characters, or
    // if it does not begin with "--", so "-v" is positional. The first bare "--" ends options and
    // is dropped. A later "--" is kept as positional.
    if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      if (arg == "--" && !optionsEnded)
        optionsEnded = true;
      else
        m_positional.push_back(arg);
      continue;
    }
    const size_t eq = arg.find('=');
    // The name is the text between "--" and the first "=". So "--out=a=b" gives the name "out" and
    // the value "a=b".
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const std::string given = "--" + name;
    // Flags are matched before value options, so a name in both lists counts as a flag.
    if (contains(flags, name)) {
      if (eq != std::string::npos)
        throw CommandLineError(CommandLineError::TAKES_NO_VALUE, given, given + " takes no value");
      m_options.emplace_back(name, "");
    } else if (contains(valueOptions, name)) {
      if (eq != std::string::npos) {
        m_options.emplace_back(name, arg.substr(eq + 1));
      } else {
        // With JOINED_ONLY the value must follow "=". Otherwise the next argument becomes the
        // value whatever it looks like, even "--x", and the loop skips over it.
        if (form == JOINED_ONLY || i + 1 >= argc)
          throw CommandLineError(CommandLineError::NEEDS_VALUE, given, given + " needs a value");
        m_options.emplace_back(name, argv[++i]);
      }
    } else {
      // The first unknown option throws, and no later argument is parsed.
      throw CommandLineError(CommandLineError::UNKNOWN_OPTION, given, "unknown option " + given);
    }
  }
}

bool CommandLine::has(const std::string& name) const {
  for (const auto& option : m_options)
    if (option.first == name) return true;
  return false;
}

// The last occurrence wins: "--n=1 --n=2" gives "2". def is returned only when the option never
// appeared.
std::string CommandLine::value(const std::string& name, const std::string& def) const {
  std::string result = def;
  for (const auto& option : m_options)
    if (option.first == name) result = option.second;
  return result;
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
  std::vector<std::string> result;
  for (const auto& option : m_options)
    if (option.first == name) result.push_back(option.second);
  return result;
}

long long CommandLine::number(const std::string& name, long long def, long long min, long long max) const {
  if (!has(name)) return def;
  const std::string text = value(name);
  // errno is cleared first because strtoll sets it only on failure.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Any of these throws the same message: an empty value, trailing text such as "12a", a value
  // outside long long, or a value outside min to max. strtoll skips leading white space, so " 12"
  // is accepted.
  if (text.empty() || *end || errno == ERANGE || v < min || v > max)
    throw std::invalid_argument("--" + name + " must be a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max));
  return v;
}

}  // namespace io
