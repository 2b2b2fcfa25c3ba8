// zu-loc: see zu-loc --help and <tools/LocCompiler.h>.
#include <tools/CommandLine.h>
#include <tools/LocCompiler.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-loc", [&] { return tools::locMain(argc, argv); });
}
