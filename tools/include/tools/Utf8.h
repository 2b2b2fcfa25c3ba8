// UTF-8 decoding for the data tools.
#ifndef TOOLS_UTF8_H
#define TOOLS_UTF8_H

#include <string>
#include <vector>

namespace tools {

/// The code points of UTF-8 text. Throws ToolError "<what>: not UTF-8 (byte <i>)" for
/// bytes that are not UTF-8: stray continuation bytes, cut sequences, overlong forms,
/// surrogates and values past U+10FFFF.
std::vector<unsigned> decodeUtf8(const std::string& text, const std::string& what);

}  // namespace tools

#endif
