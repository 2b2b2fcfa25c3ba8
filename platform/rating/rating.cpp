// The rating prompt's stand-in: a launch count in the documents folder.

#include <platform/files.h>
#include <platform/folders.h>
#include <platform/log.h>
#include <platform/rating.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

const char* const COUNT_FILE = "rating_launches";
const long MAX_COUNT = 1000000000L;
const std::size_t MAX_COUNT_FILE_BYTES = 16;  // ten digits and line ends

std::string countPath() {
  const std::string folder = documentsPath();
  if (folder.empty()) return "";
  return folder.back() == '/' ? folder + COUNT_FILE : folder + "/" + COUNT_FILE;
}

// The count in the file: decimal digits, a line end at most; 0 for anything else.
long readCount(const std::string& path) {
  std::string text;
  if (!readFile(path, MAX_COUNT_FILE_BYTES, text)) return 0;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long count = std::strtol(text.c_str(), nullptr, 10);
  return count > MAX_COUNT ? MAX_COUNT : count;
}

}  // namespace

RatingPrompt& RatingPrompt::shared() {
  static RatingPrompt prompt;
  return prompt;
}

void RatingPrompt::appLaunched() {
  const std::string path = countPath();
  m_launches = (path.empty() ? m_launches : readCount(path)) + 1;
  if (m_launches > MAX_COUNT) m_launches = MAX_COUNT;
  if (!path.empty() && !replaceFile(path, std::to_string(m_launches) + "\n", 0600))
    systemLog("Rating", "cannot save the launch count in " + path + ": " + std::strerror(errno));
}

}  // namespace platform
