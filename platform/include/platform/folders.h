#ifndef PLATFORM_FOLDERS_H
#define PLATFORM_FOLDERS_H

// The application's folders and the install's identity: the bundle folder (the game's
// data, read-only), the documents folder (the player's saves) and the device
// identifier kept there. The program's entry sets the two folders from its settings;
// until then they are the defaults below. Main thread only.

#include <string>

namespace platform {

/// The folder that holds the running program, or "" when it cannot be found.
std::string executableFolder();
/// The folder that holds every game's default documents folder: $XDG_DATA_HOME/zu, or
/// ~/.local/share/zu when XDG_DATA_HOME is unset or not an absolute path; "" when
/// neither the variable nor a home folder is known.
std::string documentsRoot();
/// The default documents folder of the game named gameId (a name without '/', never
/// "." or ".."): documentsRoot()/gameId, or "" when the root is not known.
std::string defaultDocumentsFolder(const std::string& gameId);
/// A game name for a bundle folder whose game names itself nothing: the folder's own
/// name (bytes other than letters, digits, '-' and '_' written as '_'), '-', and the 8
/// hexadecimal digits of a 32-bit FNV-1a digest of its absolute path with symbolic links
/// resolved ("bundled-1f2e3d4c"). The same folder always gives the same name, and two
/// folders of the same name in different places different ones.
std::string gameIdOfBundle(const std::string& bundleFolder);

/// The bundle folder; executableFolder() until set.
std::string bundlePath();
void setBundlePath(const std::string& path);
/// The documents folder; documentsRoot() until set.
std::string documentsPath();
void setDocumentsPath(const std::string& path);

/// The device identifier: 40 lower-case hexadecimal digits, made at random the first
/// time and kept in the file "device_id" of the documents folder, so that it stays the
/// same for this install. A file that does not hold such an identifier is replaced.
/// When the folder cannot be written, an identifier for this run only is returned (and
/// kept for the rest of it).
std::string deviceIdentifier();

}  // namespace platform

#endif
