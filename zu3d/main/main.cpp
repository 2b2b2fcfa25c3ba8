// The program's entry. The game defines framework::configure and framework::init.

#include <framework/AppController.h>

int main(int argc, char** argv) { return shellMain(argc, argv); }
