#ifndef PLATFORM_WINDOW_HEADLESS_HEADLESS_WINDOW_H
#define PLATFORM_WINDOW_HEADLESS_HEADLESS_WINDOW_H

// The headless back end's windows, views and GL contexts, for its application.

#include <platform/window.h>

#include <memory>
#include <string>

namespace platform {
namespace headless {

std::unique_ptr<Window> createWindow(Application& application, const Rect& frame);
std::unique_ptr<GLView> createGLView(const Rect& frame);
/// Null, with the reason in error, when no context can be made.
std::unique_ptr<GLContext> createGLContext(std::string& error);

}  // namespace headless
}  // namespace platform

#endif
