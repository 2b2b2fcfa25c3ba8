// Every tunable of the social client in one place, with its unit. Change a value here
// only with a reason; the service and the archives on players' devices rely on some, and
// the theme packer (zu-theme) holds themes to the same limits.
#ifndef VELTRA_SYSTEM_VTCONFIG_H
#define VELTRA_SYSTEM_VTCONFIG_H

#include <cstddef>

namespace VTConfig {

/// The client's version text, sent in every request and logged at start.
const char* const CLIENT_VERSION = "1.1 build 0078";
/// The tag of the client's lines in the system log.
const char* const LOG_TAG = "Veltra";

/// Fetch queue: operations of priority above FETCH_PRIORITY_ALWAYS that run at once.
const int FETCH_SLOTS = 4;
/// Fetch queue: records of this priority value or lower always run (posts queued there).
const unsigned FETCH_PRIORITY_ALWAYS = 10;
/// Post queue: operations that run at once.
const int POST_SLOTS = 2;
/// Both queues: a record is started while its attempt count is at most this.
const int MAX_ATTEMPT_COUNT_TO_START = 1;
/// Seconds between a request to write the fetch archive, when not fetching, and the write.
const double FETCH_ARCHIVE_WRITE_DELAY = 3.0;
/// Seconds between two ticks of the session clock.
const double SESSION_CLOCK_INTERVAL = 60.0;
/// Base priority of pages queued by prefetchURL and of the tab pages.
const int PREFETCH_PRIORITY = 100;
/// Base priority of a page description built from an envelope.
const int ENVELOPE_PAGE_PRIORITY = 10000;

/// Seconds a request may take, redirects included.
const double REQUEST_TIMEOUT = 60.0;
/// Bytes an answer may hold; a longer one fails like a broken connection.
const size_t MAX_ANSWER_BYTES = 16u * 1024 * 1024;

/// Pictures: the most bytes decoded, the longest side and the most pixels accepted.
const size_t MAX_IMAGE_BYTES = 8u * 1024 * 1024;
const int MAX_IMAGE_SIDE = 4096;
const long MAX_IMAGE_PIXELS = 4096L * 4096L;

/// JSON and archive documents: the deepest nesting of objects and arrays accepted.
const int MAX_JSON_DEPTH = 64;
/// The most bytes of an archive file that are read.
const size_t MAX_ARCHIVE_BYTES = 256u * 1024 * 1024;
/// The archive format written; an archive of another version is read as empty.
const int ARCHIVE_VERSION = 1;

/// Theme archives: the most entries and the most bytes unpacked; an archive beyond either
/// is refused whole.
const int MAX_THEME_ENTRIES = 4096;
const size_t MAX_THEME_BYTES = 32u * 1024 * 1024;
/// Theme archives: the longest entry name (bytes) read; a longer one refuses the archive.
const size_t MAX_THEME_ENTRY_NAME = 1023;
/// Skin descriptions: the most bytes of one that are read.
const size_t MAX_SKIN_BYTES = 1024u * 1024;

}  // namespace VTConfig

#endif
