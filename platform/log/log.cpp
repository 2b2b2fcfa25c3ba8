// The system log: one mutex around the secret list, the sink and the write.

#include <platform/log.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::string> secrets;                 // masked in every line
  std::function<void(const std::string&)> sink;     // empty: standard error
};

LogState& state() {
  static LogState* s = new LogState;  // never destroyed: threads may log during exit
  return *s;
}

void mask(std::string& line, const std::vector<std::string>& secrets) {
  static const std::string HIDDEN = "[hidden]";
  for (const std::string& secret : secrets) {
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + HIDDEN.size()))
      line.replace(at, secret.size(), HIDDEN);
  }
}

}  // namespace

void systemLog(const char* tag, const std::string& text) {
  std::string body = text;
  for (char& c : body)
    if (c == '\n' || c == '\r') c = ' ';
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  mask(body, s.secrets);
  std::string line = std::string(tag ? tag : "") + ": " + body;
  if (s.sink) {
    s.sink(line);
  } else {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

void addLogSecret(const std::string& secret) {
  if (secret.size() < 4) return;
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const std::string& known : s.secrets)
    if (known == secret) return;
  s.secrets.push_back(secret);
}

void setLogSink(std::function<void(const std::string& line)> sink) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = std::move(sink);
}

}  // namespace platform
