// zu-sheet: see zu-sheet --help and <tools/SheetPacker.h>.
#include <tools/CommandLine.h>
#include <tools/SheetPacker.h>

int main(int argc, char** argv) {
  return tools::runTool("zu-sheet", [&] { return tools::sheetMain(argc, argv); });
}
