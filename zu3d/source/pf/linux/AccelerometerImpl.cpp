/*
 * Keeps the accelerometer readings shared by every instance: setData maps a raw sample to the
 * screen's orientation into sm_data and blends it into sm_dataSmoothed, which
 * Accelerometer::getDataFiltered returns. Samples with a non-finite component are dropped before
 * either changes.
 */
#include <pf/AccelerometerImpl.h>

#include <cmath>

namespace pf {

math::float3 AccelerometerImpl::sm_data;
math::float3 AccelerometerImpl::sm_dataSmoothed;

AccelerometerImpl::AccelerometerImpl() : m_enabled(false) {}

void AccelerometerImpl::setData(const math::float3& data, gr::Context::OrientationType orientation) {
  if (!std::isfinite(data.x) || !std::isfinite(data.y) || !std::isfinite(data.z)) return;

  // In both landscape orientations the stored y is the device's own x, sign kept: the
  // game's landscape flip reads it.
  switch (orientation) {
    case gr::Context::ORIENTATION_PORTRAIT:
      sm_data = math::float3(data.x, data.y, -data.z);
      break;
    case gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT:
      sm_data = math::float3(-data.y, data.x, -data.z);
      break;
    case gr::Context::ORIENTATION_PORTRAIT_UPSIDEDOWN:
      sm_data = math::float3(data.x, -data.y, -data.z);
      break;
    case gr::Context::ORIENTATION_LANDSCAPE_HOME_LEFT:
      sm_data = math::float3(data.y, data.x, -data.z);
      break;
    // Any other orientation leaves sm_data as it was, and that previous sample is blended in again
    // below.
    default:
      break;
  }

  // An exponential average: each sample weighs 0.2, so from zero a steady 1.0 gives 0.2, 0.36,
  // then 0.488.
  const float keep = 0.8f;
  const float take = 0.2f;
  sm_dataSmoothed.x = sm_dataSmoothed.x * keep + sm_data.x * take;
  sm_dataSmoothed.y = sm_dataSmoothed.y * keep + sm_data.y * take;
  sm_dataSmoothed.z = sm_dataSmoothed.z * keep + sm_data.z * take;
}

}  // namespace pf
