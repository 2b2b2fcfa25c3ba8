// GameLua's collision damage model: what a new contact between two objects does to
// their strengths, the score and a bird's speed, and the scripts' collision callbacks.
#include <GameLua.h>

void GameLua::BeginContact(b2Contact*) {}
