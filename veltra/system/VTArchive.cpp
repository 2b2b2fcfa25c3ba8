// Keyed archives as CBOR documents, written atomically.

#include <system/VTArchive.h>
#include <system/VTConfig.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <platform/files.h>
#include <platform/folders.h>

#include <cerrno>
#include <cstring>

namespace VTArchive {

// Joins the folder and the name with exactly one '/'. For example, "/docs" and "DataStore" give
// "/docs/DataStore". An empty folder path yields the bare name.
std::string documentsPath(const char* name) {
  std::string path = platform::documentsPath();
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

bool write(const std::string& path, const char* name, const nlohmann::json& root) {
  // The name and version travel inside the file, so read can refuse an archive written for another
  // purpose or format.
  const nlohmann::json document = {{"archive", name}, {"version", VTConfig::ARCHIVE_VERSION}, {"root", root}};
  std::vector<std::uint8_t> bytes;
  try {
    // An encoding exception is caught and logged. The method then returns false before the file is
    // touched.
    bytes = nlohmann::json::to_cbor(document);
  } catch (const nlohmann::json::exception& e) {
    VTLog("[VTArchive] cannot encode %s: %s", name, e.what());
    return false;
  }
  // Owner-only: the archives hold the player's session and queued posts.
  if (!platform::replaceFile(path, bytes.data(), bytes.size(), 0600)) {
    VTLog("[VTArchive] cannot write %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool read(const std::string& path, const char* name, nlohmann::json& root) {
  // Reset first, so every false return leaves root null.
  root = nlohmann::json();
  std::string bytes;
  const platform::FileRead read = platform::readFile(path, VTConfig::MAX_ARCHIVE_BYTES, bytes);
  // A missing file differs from a damaged one only in the log line. Both read as empty.
  if (read.error == ENOENT || read.error == ENOTDIR) {
    VTLog("[VTArchive] %s is missing and is read as empty", path.c_str());
    return false;
  }
  nlohmann::json document;
  // A failed read, CBOR refused by the depth-limited parser, or a top level that is not an object
  // all count as damage.
  if (!read || !VTParseCBOR(bytes, document) || !document.is_object()) {
    VTLog("[VTArchive] %s is damaged and is read as empty", path.c_str());
    return false;
  }
  const auto archive = document.find("archive");
  const auto version = document.find("version");
  const auto found = document.find("root");
  // The name and integer version must match exactly and "root" must exist. The root itself may be
  // of any type.
  if (archive == document.end() || !archive->is_string() || *archive != name || version == document.end() ||
      !version->is_number_integer() || *version != VTConfig::ARCHIVE_VERSION || found == document.end()) {
    VTLog("[VTArchive] %s is not a version %d %s archive and is read as empty", path.c_str(), VTConfig::ARCHIVE_VERSION, name);
    return false;
  }
  root = std::move(*found);
  return true;
}

}  // namespace VTArchive
