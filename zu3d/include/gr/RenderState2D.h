#ifndef GR_RENDERSTATE2D_H
#define GR_RENDERSTATE2D_H

#include <gr/Rect.h>
#include <math/float2.h>

namespace gr {

/// The current state of 2D drawing. The context owns one and hands it out for
/// changing in place (gr::Context::getRenderState2D); every later 2D draw uses it.
/// Coordinates are pixels of the current orientation, y pointing down.
struct RenderState2D {
  /// A 2x2 matrix applied to every corner around the pivot; an angle t is stored as
  /// {cos t, sin t, -sin t, cos t}.
  struct Rotation {
    float xx, xy, yx, yy;
  };

  Rect clip;              ///< draws are clipped to it; {-32000, -32000, 32000, 32000}
  Rotation rotation;      ///< {1, 0, 0, 1}
  math::float2 translation;  ///< added to every corner; (0, 0)
  math::float2 scale;     ///< applied when pixels become device coordinates; (1, 1)
  math::float2 pivot;     ///< the point the rotation turns about; (0, 0)

  // Six keys that only decide whether two draws may share a batch; nothing else
  // reads or writes them.
  bool batchFlag1;        ///< true
  int batchValue1;        ///< 1
  int batchValue2;        ///< 5
  bool batchFlag2;        ///< false
  int batchValue3;        ///< 0
  float batchFactor;      ///< 0

  float alpha;            ///< opacity of fills and lines, 0 to 1; 1

  /// The state of a new context (the values above).
  RenderState2D();
};

}  // namespace gr

#endif
