// The client's keyed archives ("DataStore", "PostManager", "FetchManager"): one CBOR
// document per file in the documents folder, {"archive": <its name>, "version": 1,
// "root": <the root object>}, with byte strings for pictures and bodies.
//
// Writing replaces the file whole (platform/files.h), a new one private to its owner,
// so a process killed at any moment leaves the old archive or the new one. Reading
// never fails loudly: a missing, damaged, truncated or foreign one (another name or
// version) is logged and reads as nothing.
//
// documentsPath belongs to the main thread (it reads the program's documents folder,
// platform/folders.h); write and read may run on any thread.
#ifndef VELTRA_SYSTEM_VTARCHIVE_H
#define VELTRA_SYSTEM_VTARCHIVE_H

#include <nlohmann/json.hpp>

#include <string>

namespace VTArchive {

/// The path of a file of that name in the documents folder (platform::documentsPath(),
/// which the app-data streams' root is set from at launch; the working folder when it
/// is "").
std::string documentsPath(const char* name);

/// Writes the archive; false, logged, when the file could not be written (the old one
/// then stays as it was).
bool write(const std::string& path, const char* name, const nlohmann::json& root);

/// The root of the archive at path; false, root null, when there is none to read.
bool read(const std::string& path, const char* name, nlohmann::json& root);

}  // namespace VTArchive

#endif
