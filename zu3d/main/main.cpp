// The program's entry. The game defines framework::configure and framework::init.

#include <framework/AppController.h>
#include <platform/heap.h>

int main(int argc, char** argv) {
  // Before anything allocates much: frames keep their heap (see the function).
  platform::useFrameHeapPolicy();
  return shellMain(argc, argv);
}
