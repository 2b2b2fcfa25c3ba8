// Running the data tools as programs, reading files through the engine's streams, and
// the failures of the tools' functions, for the tools' tests.
#ifndef TESTS_TOOLS_TOOLSTESTSUPPORT_H
#define TESTS_TOOLS_TOOLSTESTSUPPORT_H

#include "support/Messages.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <tools/ToolError.h>

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/FileInputStream.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace toolstest {

using zutest::TempFolder;

inline lang::String str(const std::string& s) { return lang::String(s.c_str()); }

/// A key setting's value: 64 hexadecimal digits.
inline const char* testKeyHex() { return "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0"; }

/// The message of the ToolError f throws; a test failure (and "") when it throws
/// nothing or something else.
inline std::string toolError(const std::function<void()>& f) {
  try {
    f();
  } catch (const tools::ToolError& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another exception: " << e.what();
    return "";
  } catch (const lang::Throwable& e) {
    ADD_FAILURE() << "an engine exception: " << zutest::message(e);
    return "";
  }
  ADD_FAILURE() << "nothing was thrown";
  return "";
}

/// Every byte an io::FileInputStream gives for name (from the installed file bundle
/// when it lists the name).
inline std::string readStream(const std::string& name) {
  io::FileInputStream in(str(name));
  std::string bytes;
  char buffer[4096];
  for (int n; (n = in.read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  return bytes;
}

/// An image as the engine decodes it: pixels 0xAARRGGBB, rows from the top.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t at(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

/// Decodes a PNG file with the engine's image reader, in A8R8G8B8.
inline Decoded decodePng(const std::string& path) {
  io::FileInputStream in(str(path));
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_PNG);
  Decoded d;
  d.width = reader->surfaceWidth();
  d.height = reader->surfaceHeight();
  std::vector<unsigned char> bytes(size_t(d.width) * size_t(d.height) * 4);
  reader->readSurface(bytes.data(), d.width * 4, d.width, d.height, gr::SurfaceFormat(gr::SurfaceFormat::SURFACE_A8R8G8B8),
                      nullptr, gr::SurfaceFormat());
  for (size_t i = 0; i < bytes.size(); i += 4)
    d.argb.push_back(std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 | std::uint32_t(bytes[i + 2]) << 16 |
                     std::uint32_t(bytes[i + 3]) << 24);
  return d;
}

/// What a program run gave.
struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;  // its standard output
  std::string err;  // its standard error
};

/// Runs one of the tools (built beside zu-crypt) with the arguments and the test's
/// environment, without the key settings ZU_CONTENT_KEY and ZU_SAVE_KEY unless env
/// ("NAME=value" entries) gives them.
ProgramRun runTool(const std::string& tool, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {});

}  // namespace toolstest

#endif
