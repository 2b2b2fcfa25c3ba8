// The device's unique identifier, which binds the device-bound file key to this
// installation.
#ifndef UNIQUEID_H
#define UNIQUEID_H

#include <lang/String.h>

/// The identifier of this installation of the game, 40 lower-case hexadecimal digits
/// that stay the same from one launch to the next (kept in the documents folder; when
/// that cannot be written, one for this run only). Main thread only.
lang::String getUniqueID();

#endif
