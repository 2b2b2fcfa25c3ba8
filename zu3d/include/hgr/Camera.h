#ifndef HGR_CAMERA_H
#define HGR_CAMERA_H

#include <lang/Object.h>
#include <math/float3x4.h>

namespace hgr {

/// The viewer a visual is drawn for: a front plane distance and two transforms.
/// Reference counted; main thread only.
class Camera : public lang::Object {
 public:
  /// Front plane at 1 world unit, both transforms the identity.
  Camera();

  /// Distance of the front plane from the eye, in world units; nothing nearer is drawn.
  float front() const { return m_front; }
  /// Columns 0 to 2: the camera's right, up and viewing axes in world space; column 3:
  /// its position.
  const math::float3x4& worldTransform() const { return m_worldTransform; }
  /// Maps world points into camera space, where the viewing axis is +z.
  const math::float3x4& viewTransform() const { return m_viewTransform; }

  void setFront(float front);
  /// Sets both transforms; the caller keeps view the inverse of world.
  void setTransforms(const math::float3x4& world, const math::float3x4& view);

 private:
  float m_front;                    // front plane distance, world units
  math::float3x4 m_worldTransform;  // camera space to world space
  math::float3x4 m_viewTransform;   // world space to camera space
};

}  // namespace hgr

#endif
