// Unpacking a theme archive, private to the theming: paths that stay inside the theme
// folder, folders that are not links, every entry of an archive extracted under the
// limits of VTConfig, and the folders synced to the disk.
#ifndef VELTRA_SYSTEM_UI_THEMING_VTTHEMEUNZIP_H
#define VELTRA_SYSTEM_UI_THEMING_VTTHEMEUNZIP_H

#include <unzip.h>

#include <string>
#include <vector>

namespace VTThemeUnzip {

/// The components of a relative path that stays where it starts: empty and "."
/// components dropped; false for an absolute path, a ".." component, a NUL, or nothing
/// left.
bool pathComponents(const std::string& path, std::vector<std::string>& parts);
/// The components joined with '/'.
std::string joinedPath(const std::vector<std::string>& parts);
/// Whether path is a folder (a link to one is not).
bool isFolder(const std::string& path);
/// Extracts every entry of the open archive below folder, which exists. Each file is
/// written through platform::FileReplacement and committed once its entry was read whole
/// and its CRC checked, so every file that has its name is whole and synced to the disk
/// (the names of the folders it makes are not: see syncFolderTree). False, with
/// the reason for the log, for an archive beyond VTConfig's entry, byte or entry-name
/// limits, an entry that is a link, is absolute or leaves the folder with "..", a
/// damaged archive or entry, and a failed write; what was written by then stays for the
/// caller to remove.
bool extractAll(unzFile zip, const std::string& folder, std::string& reason);
/// Syncs the folder, so that the names in it survive a power loss. False, with the
/// reason for the log, when it cannot.
bool syncFolder(const std::string& folder, std::string& reason);
/// The same for the folder and every folder below it (links are not followed).
bool syncFolderTree(const std::string& folder, std::string& reason);

}  // namespace VTThemeUnzip

#endif
