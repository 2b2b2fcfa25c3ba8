// zu-sample-gen: paints the sample game's sprites and synthesises its sounds from the
// descriptions in this folder. The build turns its output into sprite sheets, fonts,
// an mp3 and the data folder (sample/CMakeLists.txt).
#include "Generate.h"

#include <tools/Files.h>
#include <tools/ToolError.h>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "Usage: zu-sample-gen OUTPUT\n\n"
        "Paints the sample game's sprites into OUTPUT/sheets/<SHEET>/ with a pivot list\n"
        "OUTPUT/sheets/<SHEET>.pivots per sheet, and writes its sound effects into\n"
        "OUTPUT/audio/ and its music loop to OUTPUT/music.wav.\n");
    return argc == 2 ? 0 : 2;
  }
  try {
    tools::makeFolders(argv[1]);
    sample::paintArt(argv[1]);
    sample::makeSounds(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zu-sample-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
