#include "SampleTestSupport.h"

#include <io/Settings.h>
#include <platform/files.h>
#include <platform/folders.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace sampletest {

namespace {

// The touch's identifier: any non-zero word, the same from begin to end.
const std::uintptr_t FINGER = 1;

// The view of the game's landscape screen: the view is portrait, 320 x 480, and the
// game (orientation 1) reads a view point (vx, vy) as the screen point (vy, 320 - vx).
platform::Touch viewTouch(int x, int y) { return platform::Touch{FINGER, float(320 - y), float(x)}; }

}  // namespace

std::string looseBundle() { return std::string(ZU_SAMPLE_DIR) + "/loose"; }
std::string bundledBundle() { return std::string(ZU_SAMPLE_DIR) + "/bundled"; }

SampleGame::SampleGame(const std::string& bundle, const std::string& documents) {
  // Pixels must not depend on the machine's GPU; no test reaches a sound device.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::srand(1);
  std::string error;
  if (!platform::makeFolders(documents, error)) throw std::runtime_error(error);
  io::Settings::instance().loadFiles(bundle.c_str(), documents.c_str());
  platform::setBundlePath(bundle);
  platform::setDocumentsPath(documents);
  launch();
}

SampleGame::~SampleGame() {
  finish();
  io::Settings::instance().clear();
}

void SampleGame::touch(int phase, int x, int y) {
  const std::vector<platform::Touch> touches{viewTouch(x, y)};
  switch (phase) {
    case 0: application().touchesBegan(touches); break;
    case 1: application().touchesMoved(touches); break;
    default: application().touchesEnded(touches); break;
  }
}

void SampleGame::touchDown(int x, int y) { touch(0, x, y); }
void SampleGame::touchMove(int x, int y) { touch(1, x, y); }
void SampleGame::touchUp(int x, int y) { touch(2, x, y); }

void SampleGame::tap(int x, int y) {
  touchDown(x, y);
  frames(1);
  touchUp(x, y);
  frames(1);
}

void SampleGame::drag(int x0, int y0, int x1, int y1, int steps) {
  touchDown(x0, y0);
  frames(1);
  for (int i = 1; i <= steps; ++i) {
    touchMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    frames(1);
  }
  touchUp(x1, y1);
  frames(1);
}

double differingShare(const framework::Screenshot& a, const framework::Screenshot& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    differing += largest > tolerance;
  }
  return double(differing) / double(a.rgba.size() / 4);
}

}  // namespace sampletest
