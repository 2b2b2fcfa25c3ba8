// Helpers shared by the streams over the C library's buffered files. Private to
// zu-core/source/io/std.
#ifndef IO_STD_STDFILE_H
#define IO_STD_STDFILE_H

#include <lang/String.h>

#include <cstdio>

namespace platform {
class FileReplacement;
}

namespace io {
namespace stdfile {

/// The name as "Failed to open" messages quote it: from 129 bytes on, "... " and its
/// last 124 bytes.
lang::String openMessageName(const lang::String& name);

/// Opens path (no longer than pathBufferSize - 1 bytes, else null is returned without
/// trying) in the given mode through a temporary path buffer of that size. A directory
/// gives null.
FILE* open(const lang::String& path, int pathBufferSize, const char* mode);

/// Bytes from the current position to the end of f, at least 0 and at most INT_MAX;
/// -1 when one of the position calls failed. The position is restored.
int bytesToEnd(FILE* f);

/// Opens a replacement of path (no longer than pathBufferSize - 1 bytes, else false is
/// returned without trying; a path is never cut). False when it cannot be opened.
bool openReplacement(platform::FileReplacement& file, const lang::String& path, int pathBufferSize);

/// Writes size bytes (nothing for 0 or less) to file, throwing io::IOException "Failed
/// to write {1} bytes to {0}" when they are not all written or file is not open.
void write(platform::FileReplacement& file, const void* data, int size, const lang::String& name);

/// Commits file when it is open, throwing io::IOException "Failed to write {1} bytes to
/// {0}" with written when that fails (the target keeps its old contents).
void commit(platform::FileReplacement& file, long long written, const lang::String& name);

}  // namespace stdfile
}  // namespace io

#endif
