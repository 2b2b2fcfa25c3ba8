// GameLua: The scripts' bridge to the social client.
#include <GameLua.h>

void GameLua::addSocialFunctions(FunctionList&) {}
