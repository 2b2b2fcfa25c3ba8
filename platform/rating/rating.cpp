// The rating prompt's stand-in: a launch count in the documents folder.

#include <platform/folders.h>
#include <platform/rating.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

const char* const COUNT_FILE = "rating_launches";
const long MAX_COUNT = 1000000000L;

std::string countPath() {
  const std::string folder = documentsPath();
  if (folder.empty()) return "";
  return folder.back() == '/' ? folder + COUNT_FILE : folder + "/" + COUNT_FILE;
}

// The count in the file: decimal digits, a line end at most; 0 for anything else.
long readCount(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  char buffer[16];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long count = std::strtol(text.c_str(), nullptr, 10);
  return count > MAX_COUNT ? MAX_COUNT : count;
}

// A temporary file beside the count, renamed over it.
void writeCount(const std::string& path, long count) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = std::to_string(count) + "\n";
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  written = ::close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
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
  if (!path.empty()) writeCount(path, m_launches);
}

}  // namespace platform
