#include "AudioTestSupport.h"

#include <lang/Format.h>
#include <lang/Throwable.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace audiotest {

// The build names the tests' folder: a compiler cache may make __FILE__ relative to
// the build folder, which is not where the tests run.
std::string dataDir() { return std::string(ZU_TESTS_DIR) + "/data/audio"; }

void writeFile(const std::string& path, const Bytes& bytes) { zutest::writeFile(path, std::string(bytes.begin(), bytes.end())); }

Bytes readFile(const std::string& path) {
  const std::string bytes = zutest::readFile(path);
  return Bytes(bytes.begin(), bytes.end());
}

namespace {

// OpenAL Soft reads its configuration once per process, at its first call: the
// settings must be in place before any test runs.
struct OpenALTestConfiguration {
  std::string dir;
  std::string wave;

  OpenALTestConfiguration() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zu-openal-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    wave = dir + "/output.wav";
    const std::string conf = dir + "/alsoft.conf";
    std::ofstream out(conf);
    out << "[general]\n"
           "drivers = wave\n"
           "channels = stereo\n"
           "stereo-mode = speakers\n"
           "sample-type = int16\n"
           "frequency = 44100\n"
           "period_size = 1024\n"
           "dither = false\n"
           "output-limiter = false\n"
           "[wave]\n"
           "file = "
        << wave << "\n";
    out.close();
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }

  ~OpenALTestConfiguration() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

OpenALTestConfiguration& configuration() {
  static OpenALTestConfiguration config;
  return config;
}

// Runs before main, and so before any OpenAL call of the tests.
[[maybe_unused]] const bool configured = (configuration(), true);

}  // namespace

const std::string& waveOutputPath() {
  return configuration().wave;
}

}  // namespace audiotest
