// The process's accelerometer: see accelerometer.h.

#include <platform/accelerometer.h>

namespace platform {

Accelerometer& Accelerometer::shared() {
  static Accelerometer accelerometer;
  return accelerometer;
}

void Accelerometer::deliver(double x, double y, double z) {
  if (m_delegate) m_delegate->accelerometerDidAccelerate(x, y, z);
}

}  // namespace platform
