// GameLua: World drawing, trails, the background colour and the 2D primitives the scripts draw with.
#include <GameLua.h>

void GameLua::addDrawFunctions(FunctionList&) {}
