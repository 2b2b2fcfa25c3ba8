// The batch that draws static sprites through a mask image: each quad takes its shape
// (its alpha) from a sprite and its surface from a second image laid over the world.
#ifndef MASKEDIMAGE_H
#define MASKEDIMAGE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float4.h>

namespace game {
class Sprite;
}
namespace gr {
class Context;
class Image;
class Shader;
}  // namespace gr

/// Collects sprite quads between two render() calls and draws them as one triangle
/// list with the two-texture shader "sprite-straightalpha": texture unit 0 is the mask
/// (addressed by the quad's position in the world, so neighbouring objects share one
/// continuous surface), unit 1 the sprite's sheet (giving the shape).
///
/// The quads of one draw call share their mask and their sheet image. A quad with
/// another mask or sheet than the one before it starts a new run of the batch; render()
/// draws the runs in the order they were added, each with its own images, all in the
/// one primitive.
///
/// Ownership: the context is borrowed and outlives the batch. The images of the quads
/// are held by counted references until render() (or the destructor), so a sheet
/// released between add() and render() cannot leave the batch drawing freed textures.
/// Main thread only.
class MaskedImage : public lang::Object {
 public:
  /// Creates the shader from the context's shader path and "sprite-straightalpha";
  /// a missing template throws gr::GraphicsException.
  explicit MaskedImage(gr::Context* context);
  ~MaskedImage() override;

  /// Adds the sprite at (x, y), world pixels before the camera's offset and scale,
  /// placed by the context's current 2D render state as the world drawing has set it
  /// (rotation, translation, scale and the sprite's pivot as the origin). A quad wholly
  /// beyond one edge of the screen is dropped; so is one without a mask, a sprite or a
  /// sheet image, or whose images have no size.
  void add(float x, float y, gr::Image* mask, game::Sprite* sprite);

  /// Draws and empties the batch; nothing (no GL state touched) when it is empty.
  void render();

  /// Vertices in the batch (six per quad).
  int vertexCount() const { return m_positions.size(); }

 private:
  /// Quads in a row that share their two images: vertices [begin, next run's begin).
  struct Run {
    lang::Ptr<gr::Image> mask;
    lang::Ptr<gr::Image> sheet;
    int begin;
  };

  gr::Context* m_context;                  // borrowed
  lang::Ptr<gr::Shader> m_shader;          // "sprite-straightalpha"
  lang::Array<Run> m_runs;                 // in the order added; empty with the batch
  lang::Array<math::float4> m_positions;   // device coordinates (x, y, 0.001, 1)
  lang::Array<math::float4> m_maskCoords;  // texture unit 0 (u, v, 0, 0)
  lang::Array<math::float4> m_sheetCoords; // texture unit 1 (u, v, 0, 0)

  /// Empties the arrays and lets go of the images.
  void clear();

  MaskedImage(const MaskedImage&) = delete;
  MaskedImage& operator=(const MaskedImage&) = delete;
};

#endif
