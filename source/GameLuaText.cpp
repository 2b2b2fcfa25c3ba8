// GameLua: Text clipping for the scripts.
#include <GameLua.h>

void GameLua::addTextFunctions(FunctionList&) {}
