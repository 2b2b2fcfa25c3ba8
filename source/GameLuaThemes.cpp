// GameLua: themes, with their background and foreground layers and the ground.
#include <GameLua.h>

void GameLua::addThemeFunctions(FunctionList&) {}
