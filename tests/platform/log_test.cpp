// The system log: masking of secrets, one line per call, several threads.

#include <platform/log.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Captures every emitted log line into m_lines in place of the normal sink, for each test.
class SystemLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink may be called from several threads at once, so each append holds m_mutex.
    platform::setLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(line);
    });
  }
  // Passing nullptr drops the capturing sink before the fixture, whose this it captured, is
  // destroyed.
  void TearDown() override { platform::setLogSink(nullptr); }
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

TEST_F(SystemLogTest, MasksRegisteredSecretsAndKeepsOneLine) {
  platform::addLogSecret("hunter22");
  platform::addLogSecret("abc");  // too short to register
  // Both occurrences of the registered secret are masked and the newline becomes a space, so the
  // call yields one line prefixed by the tag and a colon.
  platform::systemLog("Veltra", "key hunter22 and again hunter22\nabc");
  ASSERT_EQ(m_lines.size(), 1u);
  EXPECT_EQ(m_lines[0], "Veltra: key [hidden] and again [hidden] abc");
}

TEST_F(SystemLogTest, LinesFromSeveralThreadsStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) platform::systemLog("T", std::to_string(t) + ":" + std::to_string(i));
    });
  for (auto& thread : threads) thread.join();
  // Four threads of 50 calls each give 200 lines. Each must start with the tag, showing that no
  // line was split or interleaved.
  ASSERT_EQ(m_lines.size(), 200u);
  for (const std::string& line : m_lines) EXPECT_EQ(line.compare(0, 3, "T: "), 0) << line;
}

}  // namespace
