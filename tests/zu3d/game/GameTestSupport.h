// Files in a temporary folder and the failures of loading them, for the 2D toolkit's
// tests.
#ifndef TESTS_ZU3D_GAME_GAMETESTSUPPORT_H
#define TESTS_ZU3D_GAME_GAMETESTSUPPORT_H

#include "RecordingContext.h"

#include "support/Messages.h"
#include "support/ToolkitWriters.h"
#include "support/TempFolder.h"

#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/String.h>

#include <functional>
#include <string>

using zutest::TempFolder;

namespace gametest {

using zutest::message;
using zutest::text;
using zutest::thrown;

/// "" when f throws nothing; otherwise the class of the engine exception it throws
/// ("corrupt" for io::DataCorruptedException, "io" for another io::IOException, "lang"
/// for another lang::Exception), ": " and its message.
inline std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const io::DataCorruptedException& e) {
    return "corrupt: " + message(e);
  } catch (const io::IOException& e) {
    return "io: " + message(e);
  } catch (const lang::Exception& e) {
    return "lang: " + message(e);
  }
  return "";
}

inline lang::String str(const std::string& s) { return lang::String(s.c_str()); }

/// The expected message for a file that ends too early.
inline std::string endOfFile(const std::string& path) { return "io: Unexpected end of file in " + path + "."; }

}  // namespace gametest

#endif
