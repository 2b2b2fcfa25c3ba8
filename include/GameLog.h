// The game's own failure lines: what the player must hear of whatever debug_output says
// (a save that failed, a saved table set aside, no window for the social client). They
// go to the system log (platform/log.h) under the tag "Game", so the log's masking of
// secrets covers them too.
#ifndef GAMELOG_H
#define GAMELOG_H

#include <platform/log.h>

#include <string>

/// One line in the system log under the game's tag; a line end inside becomes a blank.
inline void GameLog(const std::string& text) { platform::systemLog("Game", text); }

#endif
