#ifndef PLATFORM_URLOPENER_H
#define PLATFORM_URLOPENER_H

// The URL opener: opening a URL in the desktop's own program for it (the browser, the
// mail program). Parsed addresses are platform::URL (urlconnection.h).
//
// Back ends, chosen once by name (the application's back end chooses the one of the
// same name when it is created; until then URLs are recorded):
// - "sdl": hands the URL to the desktop through xdg-open, started with an argument
//   vector, never through a shell;
// - "headless": opens nothing and records the URL, for tests to read back.
//
// Only absolute http, https and mailto URLs are ever handed on; anything else is
// refused before it reaches a back end, so no text from a script or a server can make
// the desktop run a program or open a file. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

/// Whether url is one that openURL hands on: "http://" or "https://" followed by a
/// host, or "mailto:" followed by an address, the scheme in any case; at most 4096
/// bytes; only the characters a URL may hold (letters, digits and
/// -._~:/?#[]@!$&'()*+,;=) and "%" followed by two hexadecimal digits.
bool isOpenableURL(const std::string& url);

/// Asks the desktop to open url. Returns false, opening nothing, when the URL is not
/// openable (isOpenableURL) or the back end could not hand it on; true once the
/// back end has handed it on (or recorded it).
bool openURL(const std::string& url);

/// How many URLs openURL has handed to a back end (whichever it was) since the program
/// started. For tests: a refused URL leaves it as it was.
std::size_t handedOnURLCount();

/// Makes the back end of that name ("sdl" or "headless") serve openURL from now on.
/// Returns false, changing nothing, for an unknown name.
bool selectURLOpenerBackend(const char* name);
/// The name of the back end that serves openURL.
const char* urlOpenerBackendName();

/// The URLs the recording back end was given, oldest first.
std::vector<std::string> recordedURLs();
/// Forgets the recorded URLs.
void clearRecordedURLs();

}  // namespace platform

#endif
