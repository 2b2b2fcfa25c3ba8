// zu-pack: see zu-pack --help and <tools/Pack.h>.
#include <tools/CommandLine.h>
#include <tools/Pack.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-pack", [&] { return tools::packMain(argc, argv); });
}
