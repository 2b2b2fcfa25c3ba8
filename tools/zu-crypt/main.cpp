// zu-crypt: see zu-crypt --help and <tools/Crypt.h>.
#include <tools/CommandLine.h>
#include <tools/Crypt.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-crypt", [&] { return tools::cryptMain(argc, argv); });
}
