// zu-theme: see zu-theme --help and <tools/Theme.h>.
#include <tools/CommandLine.h>
#include <tools/Theme.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-theme", [&] { return tools::themeMain(argc, argv); });
}
