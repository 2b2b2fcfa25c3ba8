#ifndef PF_ACCELEROMETER_H
#define PF_ACCELEROMETER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float3.h>

namespace pf {

class AccelerometerImpl;

/// The device's acceleration in g, turned to the screen's orientation and low-pass
/// filtered (see AccelerometerImpl::setData). The shell feeds every reading of the
/// platform's accelerometer in, whether any accelerometer object is started or not;
/// this object only decides whether its owner sees the average.
///
/// Created stopped. Main thread only.
class Accelerometer : public lang::Object {
 public:
  Accelerometer();
  ~Accelerometer() override;

  /// From now on getDataFiltered gives the running average.
  void start();
  /// From now on getDataFiltered gives (0, 0, 0); readings keep being averaged.
  void stop();

  /// The running average of the readings while started, else (0, 0, 0).
  math::float3 getDataFiltered() const;

 private:
  lang::Ptr<AccelerometerImpl> m_impl;

  Accelerometer(const Accelerometer&) = delete;
  Accelerometer& operator=(const Accelerometer&) = delete;
};

}  // namespace pf

#endif
