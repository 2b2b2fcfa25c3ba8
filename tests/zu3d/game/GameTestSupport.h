// Files in a temporary folder and the failures of loading them, for the 2D toolkit's
// tests.
#ifndef TESTS_ZU3D_GAME_GAMETESTSUPPORT_H
#define TESTS_ZU3D_GAME_GAMETESTSUPPORT_H

#include "support/Messages.h"
#include "support/RecordingContext.h"
#include "support/ToolkitWriters.h"
#include "support/TempFolder.h"

#include <lang/String.h>

#include <string>

using zutest::TempFolder;

namespace gametest {

using zutest::Draw;
using zutest::failureOf;
using zutest::message;
using zutest::RecordingContext;
using zutest::RecordingImage;
using zutest::text;
using zutest::thrown;

inline lang::String str(const std::string& s) { return lang::String(s.c_str()); }

/// The expected message for a file that ends too early.
inline std::string endOfFile(const std::string& path) { return "io: Unexpected end of file in " + path + "."; }

}  // namespace gametest

#endif
