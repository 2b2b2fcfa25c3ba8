// The rating prompt's hook.
#include <GameRatingPrompt.h>

#include <lang/Debug.h>
#include <platform/rating.h>

// Logs the start first, then reports one launch to the platform's shared rating prompt.
void GameRatingPrompt::appStarted() {
  lang::Debug::printf("Rating prompt: app started\n");
  platform::RatingPrompt::shared().appLaunched();
}
