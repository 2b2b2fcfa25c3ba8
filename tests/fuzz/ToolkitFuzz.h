// The rendering context of the fuzz targets that load sprite sheets and fonts: it makes
// images without opening their files (so that the loaders go on past any image name
// the input holds) and counts draws instead of keeping them.
#ifndef TESTS_FUZZ_TOOLKITFUZZ_H
#define TESTS_FUZZ_TOOLKITFUZZ_H

#include "FuzzFields.h"
#include "support/RecordingContext.h"

#include <string>

namespace toolkitfuzz {

class FuzzContext : public zutest::RecordingContext {
 public:
  FuzzContext() { keepDraws(false); }
  gr::Image* createImage(const lang::String& name) override {
    return new zutest::RecordingImage(this, std::string(name.data(), size_t(name.length())), 1024, 1024);
  }
  using zutest::RecordingContext::createImage;
};

}  // namespace toolkitfuzz

#endif
