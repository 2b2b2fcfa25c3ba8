// The one error type of the data tools.
#ifndef TOOLS_TOOLERROR_H
#define TOOLS_TOOLERROR_H

#include <stdexcept>
#include <string>

namespace tools {

/// A failure of a data tool, with a message that names the input or output it is
/// about ("images/a.png: not a PNG file"). The tools' main functions print it after
/// the tool's name and exit with a non-zero status. Messages never hold a key.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tools

#endif
