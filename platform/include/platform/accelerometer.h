#ifndef PLATFORM_ACCELEROMETER_H
#define PLATFORM_ACCELEROMETER_H

// The device's accelerometer: one for the process, reporting to one delegate on the
// main thread. The application's back end produces the readings (application.h): the
// desktop from its tilt keys, at the update interval; headless, one per injected
// reading.

namespace platform {

/// Hears the readings, on the main thread.
class AccelerometerDelegate {
 public:
  virtual ~AccelerometerDelegate() {}
  /// One reading in g, in the device's own axes (x to the right of the portrait
  /// screen, y up it, z out of it; lying flat, face up, it reads (0, 0, -1)).
  virtual void accelerometerDidAccelerate(double x, double y, double z) = 0;
};

class Accelerometer {
 public:
  /// The process's accelerometer.
  static Accelerometer& shared();

  /// Seconds between readings; 0 (the start value) means as often as the back end
  /// likes.
  void setUpdateInterval(double seconds) { m_updateInterval = seconds > 0 ? seconds : 0; }
  double updateInterval() const { return m_updateInterval; }
  /// Who hears the readings; borrowed, null for nobody.
  void setDelegate(AccelerometerDelegate* delegate) { m_delegate = delegate; }
  AccelerometerDelegate* delegate() const { return m_delegate; }

  /// For the back ends: hands one reading to the delegate, if there is one.
  void deliver(double x, double y, double z);

 private:
  double m_updateInterval = 0;
  AccelerometerDelegate* m_delegate = nullptr;
};

}  // namespace platform

#endif
