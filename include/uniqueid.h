// The device's unique identifier, which binds the device-bound file key to this
// installation.
#ifndef UNIQUEID_H
#define UNIQUEID_H

#include <lang/String.h>

/// The identifier of this installation of the game: a text of ASCII characters that
/// stays the same from one launch to the next. Empty when none can be read or made
/// (the device-bound key is then all zeros). Main thread only.
lang::String getUniqueID();

#endif
