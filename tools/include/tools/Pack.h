// Packing a data folder into a file bundle: bundle files and their index.
#ifndef TOOLS_PACK_H
#define TOOLS_PACK_H

#include <climits>
#include <string>
#include <vector>

namespace tools {

/// The name of the bundle index in a data folder.
extern const char* const BUNDLE_INDEX_NAME;  // "bundleIndex.idx"

struct PackOptions {
  /// Bundle files are <name>0.bundle, <name>1.bundle, ... in the output folder.
  std::string name = "data";
  /// The largest bundle file, bytes. A member that would take a bundle past it starts
  /// the next one; a member larger than this gets a bundle of its own. Offsets and
  /// sizes in the index are ints, so no bundle may pass INT_MAX bytes.
  long long maxBundleSize = INT_MAX;
  /// Files or folders below the source folder to leave out, relative to it.
  std::vector<std::string> exclude;
};

/// One record of the index.
struct PackedMember {
  std::string bundle;  // the bundle file's name, relative to the data folder
  std::string name;    // the member's path, relative to the data folder
  long long offset;    // bytes
  long long size;      // bytes
};

/// Packs every file below source (but the excluded ones) into bundle files in the
/// folder output (created when missing), stored whole and uncompressed, in the byte
/// order of their paths, and writes the index BUNDLE_INDEX_NAME there last: one record
/// "bundle,member,offset,size" per line. Returns the records in index order.
///
/// Member paths are relative to the data folder with "/" between the parts; the game
/// finds a member under the same relative path it would open as a loose file.
///
/// Throws ToolError naming the file for: a path the index cannot carry (a "," or a
/// control character, a backslash, more than 252 bytes), a member larger than INT_MAX
/// bytes, a file in source named BUNDLE_INDEX_NAME at the top (a folder already
/// packed), an output folder inside source, an unreadable file, and failures to write.
std::vector<PackedMember> pack(const std::string& source, const std::string& output, const PackOptions& options);

/// The index text of the records.
std::string indexText(const std::vector<PackedMember>& members);

/// The tool zu-pack (argv[0] is skipped). Returns the exit status; errors are thrown as
/// ToolError.
int packMain(int argc, const char* const* argv);

}  // namespace tools

#endif
