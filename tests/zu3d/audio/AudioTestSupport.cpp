#include "AudioTestSupport.h"

#include <lang/Format.h>
#include <lang/Throwable.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audiotest {

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}

void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

void putChunk(Bytes& b, const char* id, std::uint32_t length, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  put32(b, length);
  b.insert(b.end(), body.begin(), body.end());
}

Bytes fmtBody(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits) {
  Bytes b;
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  return b;
}

Bytes riffHeader() {
  Bytes b{'R', 'I', 'F', 'F'};
  put32(b, 0);
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  return b;
}

Bytes wavFile(unsigned channels, std::uint32_t rate, unsigned bits, const Bytes& data) {
  Bytes b = riffHeader();
  putChunk(b, "fmt ", 16, fmtBody(1, channels, rate, bits));
  putChunk(b, "data", std::uint32_t(data.size()), data);
  return b;
}

Bytes pcm16(const std::vector<int>& samples) {
  Bytes b;
  for (int s : samples) put16(b, unsigned(s) & 0xffff);
  return b;
}

std::vector<int> samples16(const Bytes& bytes) {
  std::vector<int> s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(short(bytes[i] | bytes[i + 1] << 8));
  return s;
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
