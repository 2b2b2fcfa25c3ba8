#ifndef UI_RENDERER_H
#define UI_RENDERER_H

#include <ui/Color.h>
#include <ui/DisplayList.h>
#include <ui/Geometry.h>

#include <gr/Rect.h>
#include <lang/Ptr.h>

#include <unordered_map>
#include <vector>

namespace gr {
class Context;
class EGL_Context;
class Image;
class Shader;
}  // namespace gr

namespace ui {

/// Draws the interface into a rendering context, through the engine's 2D batcher: fills,
/// images and glyph quads, each placed by an affine transform from its view to the
/// window, and from the window's points to the context's pixels (the window is portrait;
/// the context may be in any orientation).
///
/// It makes a texture of each image and atlas page it draws and keeps it while both
/// live. The context must outlive the renderer: destroy the renderer first. Main thread
/// only.
class Renderer {
 public:
  /// Over context, which must be the OpenGL ES context (gr::EGL_Context); another
  /// throws gr::GraphicsException.
  explicit Renderer(gr::Context* context);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  gr::Context* context() const;

  /// Starts drawing a window of windowSize points: sets every field of the context's 2D
  /// render state that the interface relies on (the game shares that state and leaves
  /// it as its own drawing needs), and fixes the mapping from window points to pixels.
  void begin(const Size& windowSize);
  /// Ends a window's drawing (what is queued is drawn with the next flush or present).
  void end();
  /// The mapping from the context's pixels, in its own orientation (the screen as the
  /// player sees it, y down), to the window's points, as begin fixed it: what draws
  /// upright on the screen whatever the orientation goes through it.
  AffineTransform pixelsToWindow() const { return m_toPixels.inverted(); }

  /// Replays a display list whose coordinates toWindow maps into the window, with its
  /// colours' alpha multiplied by alpha.
  void draw(const DisplayList& list, const AffineTransform& toWindow, float alpha);
  /// A fill, as a display list's FILL.
  void fillRect(const AffineTransform& toWindow, const Rect& rect, const Color& color, float alpha);
  /// Clips what follows also to rect (mapped by toWindow; a turned rectangle clips to
  /// its upright bounds), until the matching popClip.
  void pushClip(const AffineTransform& toWindow, const Rect& rect);
  void popClip();

  /// Textures made so far and still held. For tests.
  size_t textureCount() const { return m_images.size() + m_pages.size(); }

  /// An image or atlas page is going: its texture goes too.
  void forget(const void* key);

 private:
  struct ImageTexture {
    lang::Ptr<gr::Image> image;
    float gutterX = 0.f, gutterY = 0.f;  // texels of edge copies before the picture
  };
  struct PageTexture {
    lang::Ptr<gr::Image> image;
    unsigned version = 0;
  };

  gr::EGL_Context* m_context;
  lang::Ptr<gr::Shader> m_glyphShader;  // straight alpha: the atlas is coverage
  AffineTransform m_toPixels;           // window points to context pixels
  float m_ndcX = 1.f, m_ndcY = 1.f;     // 2 / context width, 2 / context height
  std::vector<gr::Rect> m_clips;        // context pixels; the last is in force
  std::unordered_map<const void*, ImageTexture> m_images;
  std::unordered_map<const void*, PageTexture> m_pages;

  gr::Image* textureOf(const Image& image);
  gr::Image* textureOf(const detail::AtlasPage& page);
  void setClip(const gr::Rect& clip);
  // The four corners (top-left, top-right, bottom-left, bottom-right) of rect mapped to
  // device coordinates; false when they lie wholly off the screen.
  bool corners(const AffineTransform& toWindow, const Rect& rect, float* xyz) const;
};

}  // namespace ui

#endif
