#ifndef PF_ACCELEROMETERIMPL_H
#define PF_ACCELEROMETERIMPL_H

#include <gr/Context.h>
#include <lang/Object.h>
#include <math/float3.h>

namespace pf {

/// pf::Accelerometer on Linux. The last reading and its running average are
/// process-wide, shared by every accelerometer object; each object has only its
/// enabled flag. Main thread only.
class AccelerometerImpl : public lang::Object {
 public:
  AccelerometerImpl();

  /// Takes one reading (x, y, z in g, in the device's own axes) while the screen is in
  /// the given orientation. The reading is turned to the orientation:
  ///
  ///   orientation   stored x  stored y  stored z
  ///   0 portrait        x         y        -z
  ///   1 landscape      -y         x        -z
  ///   2 upside down     x        -y        -z
  ///   3 landscape       y         x        -z
  ///
  /// (another orientation keeps the previous stored reading), then the average becomes
  /// 0.8 x average + 0.2 x stored reading, per component. A reading with a component that
  /// is not finite is dropped whole, so one bad sample cannot poison the average for
  /// good.
  static void setData(const math::float3& data, gr::Context::OrientationType orientation);

  bool m_enabled;  // whether the owner sees the average

  static math::float3 sm_data;          // the last reading, turned to the orientation
  static math::float3 sm_dataSmoothed;  // the running average of sm_data
};

}  // namespace pf

#endif
