#ifndef GR_OGLES_EGL_RENDERBATCHER_H
#define GR_OGLES_EGL_RENDERBATCHER_H

#include <gr/RenderState2D.h>
#include <lang/Array.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr {

class EGL_Context;
class Image;
class Shader;

/// Gathers consecutive 2D draws of the context into batches, each drawn with one
/// dynamic primitive and one shader. It lives inside its context.
///
/// A draw joins the pending batch when it has the same type, shader and image (and,
/// for lines, width) and the context's 2D render state has the same clip rectangle,
/// batch keys and alpha as when the batch started; otherwise the batch is drawn first.
/// Transforms are applied to the vertices before they get here, so draws under
/// different transforms still share a batch. A batch is also drawn by flush, which
/// every operation that changes what the next draw would look like (viewport, target,
/// winding, a direct shader begin, clear, present, destroying an image) calls first.
///
/// Vertices are in normalised device coordinates of the orientation; colours are four
/// floats in 0 to 255. Main thread only.
class EGL_RenderBatcher {
 public:
  /// The kind of draw: 2 vertices (a line) or 4 corners (a quad of two triangles).
  enum Type {
    LINE_BATCH = 0,
    FILL_BATCH = 1,
    IMAGE_BATCH = 2
  };

  explicit EGL_RenderBatcher(EGL_Context* context);

  /// Queues one draw: for LINE_BATCH the two ends, otherwise the four corners
  /// top-left, top-right, bottom-left, bottom-right. texcoords and colors may be null
  /// (then every draw of the batch has none). shader and image are borrowed: they
  /// must live until the batch is drawn (an image's destructor draws it). Counts the
  /// image draws in the context's statistics.
  void render(Type type, Shader* shader, const math::float3* positions, const math::float2* texcoords,
              const math::float4* colors, Image* image, int lineWidth);
  /// Appends the draw to the pending batch without asking whether it belongs there;
  /// the first draw of a batch fixes its type, shader, image, state and line width.
  void add(Type type, Shader* shader, const math::float3* positions, const math::float2* texcoords,
           const math::float4* colors, Image* image, int lineWidth);
  /// Draws and empties the pending batch; nothing when there is none or while a
  /// flush is running.
  void flush();

  // The pending batch.
  Type type() const { return m_type; }
  Shader* shader() const { return m_shader; }
  Image* image() const { return m_image; }
  int lineWidth() const { return m_lineWidth; }
  /// The context's 2D state when the batch started.
  const RenderState2D& state() const { return m_state; }
  /// The number of queued vertices: 2 per line, 6 per quad (the triangles top-left,
  /// top-right, bottom-left and bottom-left, top-right, bottom-right).
  int vertices() const { return m_vertexCount; }
  /// The queued positions, texture coordinates and colours, vertices() of each; null
  /// when the batch has none of a kind.
  const math::float3* positions() const { return m_vertexCount ? m_positions.data() : nullptr; }
  const math::float2* textureCoordinates() const { return m_texcoordCount ? m_texcoords.data() : nullptr; }
  const math::float4* colors() const { return m_colorCount ? m_colors.data() : nullptr; }

 private:
  RenderState2D m_state;                // the context's state when the batch started
  Type m_type;
  EGL_Context* m_context;               // the owning context
  Image* m_image;                       // borrowed; null for fills and lines
  Shader* m_shader;                     // borrowed; null between batches
  int m_lineWidth;                      // pixels, lines only
  // The vertex arrays only ever grow: their elements past the counts below are
  // leftovers of earlier batches, overwritten as the next batch fills them, so that
  // neither queueing nor a flush touches more than the batch's own vertices.
  lang::Array<math::float3> m_positions;
  lang::Array<math::float2> m_texcoords;
  lang::Array<math::float4> m_colors;
  int m_vertexCount;                    // positions queued
  int m_texcoordCount;                  // texture coordinates queued
  int m_colorCount;                     // colours queued
  bool m_enabled;                       // false while a flush runs

  EGL_RenderBatcher(const EGL_RenderBatcher&) = delete;
  EGL_RenderBatcher& operator=(const EGL_RenderBatcher&) = delete;
};

}  // namespace gr

#endif
