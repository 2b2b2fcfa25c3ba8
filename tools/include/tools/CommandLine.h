// The command line of a data tool (the project's one parser, io::CommandLine), and the
// frame that reports its errors.
#ifndef TOOLS_COMMANDLINE_H
#define TOOLS_COMMANDLINE_H

#include <io/CommandLine.h>

#include <functional>

namespace tools {

/// A tool's options: "--name=value" or "--name value", flags "--name".
using io::CommandLine;

/// Runs a tool's body and returns its status. A ToolError, an engine exception
/// (lang::Throwable) or another exception (a command line that does not fit) is printed
/// to the standard error as "<tool>: <message>" and gives the status 1.
int runTool(const char* tool, const std::function<int()>& body);

}  // namespace tools

#endif
