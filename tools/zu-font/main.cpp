// zu-font: see zu-font --help and <tools/FontBaker.h>.
#include <tools/CommandLine.h>
#include <tools/FontBaker.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-font", [&] { return tools::fontMain(argc, argv); });
}
