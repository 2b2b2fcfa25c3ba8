/*
 * Default 2D state: a clip box far beyond any screen, identity rotation, no translation, unit
 * scale, zero pivot and full alpha.
 */
#include <gr/RenderState2D.h>

namespace gr {

RenderState2D::RenderState2D()
    : clip(-32000, -32000, 32000, 32000),
      rotation{1.f, 0.f, 0.f, 1.f},
      translation(0.f, 0.f),
      scale(1.f, 1.f),
      pivot(0.f, 0.f),
      batchFlag1(true),
      batchValue1(1),
      batchValue2(5),
      batchFlag2(false),
      batchValue3(0),
      batchFactor(0.f),
      alpha(1.f) {}

}  // namespace gr
