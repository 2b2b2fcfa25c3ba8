#ifndef HGR_VISUAL_H
#define HGR_VISUAL_H

#include <hgr/Node.h>
#include <lang/Array.h>
#include <math/float3.h>

namespace gr {
class Context;
class Shader;
}  // namespace gr

namespace hgr {

class Camera;

/// A node that can be drawn, with a bounding box and radius in the node's own space.
/// The bounds start out covering everything (±1e10, radius 1e10) until computeBound
/// narrows them.
class Visual : public Node {
 public:
  /// Class id NODE_CLASSID_VISUAL, enabled, bounds covering everything.
  Visual();
  /// The node copy (children cloned) and the same bounds.
  Visual(const Visual& other);

  /// Null: a visual is copied only by its concrete class, which overrides this.
  Node* clone() const override;

  /// Draws the visual for camera when its shader's priority equals priority.
  virtual void render(gr::Context* context, Camera* camera, int priority) = 0;
  /// Appends the shaders the visual draws with; the array borrows them.
  virtual void getShaders(lang::Array<gr::Shader*>& shaders) = 0;
  /// Recomputes the bounds.
  virtual void computeBound() = 0;

  const math::float3& boundBoxMin() const { return m_boundBoxMin; }
  const math::float3& boundBoxMax() const { return m_boundBoxMax; }
  float boundRadius() const { return m_boundRadius; }

 protected:
  math::float3 m_boundBoxMin;  // corner of the bounding box, node space
  math::float3 m_boundBoxMax;
  float m_boundRadius;         // radius of the bounding sphere about the origin
};

}  // namespace hgr

#endif
