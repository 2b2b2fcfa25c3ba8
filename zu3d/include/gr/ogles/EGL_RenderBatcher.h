#ifndef GR_OGLES_EGL_RENDERBATCHER_H
#define GR_OGLES_EGL_RENDERBATCHER_H

namespace gr {

class Context;

/// Gathers consecutive 2D draws of the context into batches. It lives inside its
/// context; a batch is drawn by flush, which every operation that changes what the
/// next draw would look like (viewport, target, winding, a direct shader begin,
/// clear, present) calls first.
class EGL_RenderBatcher {
 public:
  explicit EGL_RenderBatcher(Context* context);

  /// Draws and empties the pending batch; nothing when there is none.
  void flush();

 private:
  Context* m_context;  // the owning context, borrowed

  EGL_RenderBatcher(const EGL_RenderBatcher&) = delete;
  EGL_RenderBatcher& operator=(const EGL_RenderBatcher&) = delete;
};

}  // namespace gr

#endif
