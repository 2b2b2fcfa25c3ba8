/*
 * Rendering counters, a scoped scene bracketing beginScene and endScene, and point mapping to
 * screen axes by orientation.
 */
#include <gr/Context.h>

namespace gr {

Context::Statistics::Statistics() { reset(); }

void Context::Statistics::reset() {
  renderedFrames = 0;
  renderedLines = 0;
  renderedPoints = 0;
  renderedTriangles = 0;
  renderedPrimitives = 0;
  renderedImages = 0;
  renderedImageFlushes = 0;
  allocatedTextureMemory = 0;
  allocatedTextures = 0;
  allocatedImageMemory = 0;
  allocatedImages = 0;
}

Context::RenderScene::RenderScene(Context* context) : m_context(context) { m_context->beginScene(); }

Context::RenderScene::~RenderScene() { m_context->endScene(); }

Context::Context() {}

Context::~Context() {}

void Context::transformPointToScreen(int& x, int& y) const {
  const int w = width();
  const int h = height();
  const int px = x;
  const int py = y;
  switch (orientation()) {
    // Example with width 320 and height 480: (10, 20) becomes (20, 470); portrait leaves points
    // unchanged.
    case ORIENTATION_LANDSCAPE_HOME_RIGHT:
      x = py;
      y = h - px;
      break;
    case ORIENTATION_PORTRAIT_UPSIDEDOWN:
      x = w - px;
      y = h - py;
      break;
    case ORIENTATION_LANDSCAPE_HOME_LEFT:
      x = w - py;
      y = px;
      break;
    default:
      break;
  }
}

}  // namespace gr
