// Writing a file so that a cut (a crash, a kill, a full disk) never leaves it half
// written: the bytes go to a temporary file in the same folder, which is flushed to
// disk and then renamed over the old file.
#ifndef ATOMICWRITE_H
#define ATOMICWRITE_H

#include <lang/String.h>

/// Replaces the file at path with size bytes of data. Afterwards, and at every moment
/// before, the file holds either its old contents (or is absent, if it was) or the new
/// ones, whole. The temporary file is path followed by ".tmp"; one left behind by a cut
/// is overwritten by the next write.
///
/// Throws io::IOException naming path: "Failed to open {0}" when the temporary file
/// cannot be created, "Failed to write {1} bytes to {0}" when the bytes cannot be
/// written or synced, and "Failed to replace {0}" when the rename fails; the old file
/// is then untouched and the temporary file is removed. Main thread only (the temporary name
/// is not unique between threads).
void writeFileAtomically(const lang::String& path, const void* data, int size);

#endif
