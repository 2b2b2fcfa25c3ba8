/*
 * Start and stop switch a flag in the implementation, and getDataFiltered returns the shared
 * smoothed reading while enabled, a zero vector otherwise.
 */
#include <pf/Accelerometer.h>

#include <pf/AccelerometerImpl.h>

namespace pf {

Accelerometer::Accelerometer() : m_impl(new AccelerometerImpl) {}

Accelerometer::~Accelerometer() {}

void Accelerometer::start() { m_impl->m_enabled = true; }

void Accelerometer::stop() { m_impl->m_enabled = false; }

math::float3 Accelerometer::getDataFiltered() const {
  return m_impl->m_enabled ? AccelerometerImpl::sm_dataSmoothed : math::float3(0.f, 0.f, 0.f);
}

}  // namespace pf
