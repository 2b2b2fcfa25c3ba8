// The game's hook to the rating prompt, which asks the player, now and then, to rate
// the game (platform/rating.h).
#ifndef GAMERATINGPROMPT_H
#define GAMERATINGPROMPT_H

namespace GameRatingPrompt {

/// The game has launched: a line on the debug output, and the rating prompt hears of
/// it. The prompt decides on its own whether and when to ask.
void appStarted();

}  // namespace GameRatingPrompt

#endif
