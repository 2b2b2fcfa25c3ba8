/*
 * Stores a camera's front value and its world and view transforms, each set directly; all start
 * from 1.
 */
#include <hgr/Camera.h>

namespace hgr {

Camera::Camera() : m_front(1.f), m_worldTransform(1.f), m_viewTransform(1.f) {}

void Camera::setFront(float front) { m_front = front; }

void Camera::setTransforms(const math::float3x4& world, const math::float3x4& view) {
  m_worldTransform = world;
  m_viewTransform = view;
}

}  // namespace hgr
