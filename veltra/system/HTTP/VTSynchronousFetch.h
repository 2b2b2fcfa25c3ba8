// A GET that waits for its answer, for reads that cannot wait for a callback (a remote
// theme's skins and pictures).
#ifndef VELTRA_SYSTEM_HTTP_VTSYNCHRONOUSFETCH_H
#define VELTRA_SYSTEM_HTTP_VTSYNCHRONOUSFETCH_H

#include <cstddef>
#include <string>

/// GETs an "https://" address and gives the body of a 200 answer of at most limit bytes;
/// false for any other address, another status, a longer body, a failed connection, or
/// no answer within VTConfig::REQUEST_TIMEOUT. Main thread only.
///
/// @warning The call turns the main run loop until the answer comes: timers, posted
/// tasks, notifications and other connections' callbacks run inside it, and any of them
/// may call back into the caller's object or let it go. Call it only where that is safe,
/// and keep what the caller still needs alive across the call.
bool VTFetchSynchronously(const std::string& address, size_t limit, std::string& bytes);

#endif
