#include <gr/ogles/EGL_RenderBatcher.h>

namespace gr {

EGL_RenderBatcher::EGL_RenderBatcher(Context* context) : m_context(context) {}

// No 2D draw queues anything yet, so there is never a pending batch.
void EGL_RenderBatcher::flush() {}

}  // namespace gr
