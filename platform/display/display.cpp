// The display facility: the back-end table, choosing a back end, and what all displays
// share.

#include "display/display_backend.h"

#include <cstdlib>
#include <cstring>
#include <string>

unsigned int EAGLBackbufferFrameBuffer = 0;

namespace platform {

namespace {

// Tried in this order when no back end is named.
const DisplayBackend* const s_backends[] = {
    &headless::displayBackend,
};

const Display* s_current = nullptr;  // the one display that may exist

std::string knownBackends() {
  std::string names;
  for (const DisplayBackend* backend : s_backends) {
    if (!names.empty()) names += ", ";
    names += backend->name;
  }
  return names;
}

// A back end's messages leave out its name; it is added here, once.
std::unique_ptr<Display> create(const DisplayBackend& backend, const DisplayConfig& config) {
  try {
    return backend.create(config);
  } catch (const DisplayError& error) {
    throw DisplayError(std::string(backend.name) + " display: " + error.what());
  }
}

}  // namespace

Display::Display(const DisplayConfig& config)
    : m_width(config.width),
      m_height(config.height),
      m_colorBits(config.bitsPerPixel == 32 ? 32 : 16),
      m_depthBuffer(config.depthBuffer) {
  if (config.width <= 0 || config.height <= 0)
    throw DisplayError("display size must be above 0, got " + std::to_string(config.width) + "x" +
                       std::to_string(config.height));
  // The GL table, EAGLBackbufferFrameBuffer and the current context are all
  // process-wide, so a second display would silently take them from the first.
  if (s_current) throw DisplayError("a display already exists; destroy it before creating another");
  s_current = this;
}

Display::~Display() {
  if (s_current == this) s_current = nullptr;
}

void Display::present() {
  presentFrame();
  ++m_presentCount;
}

std::unique_ptr<Display> createDisplay(const DisplayConfig& config, const char* backend) {
  const char* source = "requested";
  if (!backend) {
    const char* env = std::getenv("ZU_DISPLAY");
    if (env && *env) {
      backend = env;
      source = "ZU_DISPLAY";
    }
  }

  if (backend) {
    for (const DisplayBackend* entry : s_backends)
      if (std::strcmp(entry->name, backend) == 0) return create(*entry, config);
    throw DisplayError(std::string("unknown display back end \"") + backend + "\" (" + source +
                       "); known: " + knownBackends());
  }

  std::string reasons;
  for (const DisplayBackend* entry : s_backends) {
    try {
      return create(*entry, config);
    } catch (const DisplayError& error) {
      reasons += std::string("\n  ") + error.what();
    }
  }
  throw DisplayError("no display back end could be created:" + reasons);
}

}  // namespace platform
