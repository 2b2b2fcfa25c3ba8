// The filtered accelerometer: orientation mapping, the running average, start and stop.

#include <pf/Accelerometer.h>
#include <pf/AccelerometerImpl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using pf::AccelerometerImpl;

// Each test runs between two resets because AccelerometerImpl keeps its reading and its average in
// static fields that last for the whole process. A value left by one test would otherwise shift
// the expected averages of the next.
class AccelerometerTest : public ::testing::Test {
 protected:
  // The shared vectors live for the process; each test starts them from zero.
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Zeroes both the stored reading and the running average. The expected averages below assume
  // they start from zero.
  static void reset() {
    AccelerometerImpl::sm_data = math::float3();
    AccelerometerImpl::sm_dataSmoothed = math::float3();
  }
};

// Checks each component within 1e-6, and tags a failure with what, so a failure shows which vector
// was off.
void expectNear(const math::float3& expected, const math::float3& actual, const char* what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
  EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

// The same raw reading {0.5, 0.25, 1} is given with each orientation. Every case ends with z
// negated to -1. Orientation 1 gives {-y, x}, orientation 2 negates y, and orientation 3 swaps x
// and y.
TEST_F(AccelerometerTest, ReadingIsTurnedToTheOrientation) {
  struct Case {
    int orientation;
    math::float3 stored;
  };
  const Case cases[] = {
      {0, {0.5f, 0.25f, -1.f}},
      {1, {-0.25f, 0.5f, -1.f}},
      {2, {0.5f, -0.25f, -1.f}},
      {3, {0.25f, 0.5f, -1.f}},
  };
  for (const Case& c : cases) {
    // The average must restart at zero in each case. Only then is one reading worth exactly 0.2 of
    // the stored vector.
    reset();
    AccelerometerImpl::setData({0.5f, 0.25f, 1.f}, gr::Context::OrientationType(c.orientation));
    expectNear(c.stored, AccelerometerImpl::sm_data, "stored");
    expectNear(c.stored * 0.2f, AccelerometerImpl::sm_dataSmoothed, "average");
  }
}

TEST_F(AccelerometerTest, UnknownOrientationKeepsThePreviousReadingAndStillAverages) {
  AccelerometerImpl::setData({1.f, 0.f, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
  // With an unknown orientation (7), the stored vector stays {1, 0, 0}. The average still takes a
  // step toward it: 0.2 + (1 - 0.2) * 0.2 = 0.36.
  AccelerometerImpl::setData({0.f, 9.f, 9.f}, gr::Context::OrientationType(7));
  expectNear({1.f, 0.f, 0.f}, AccelerometerImpl::sm_data, "stored");
  expectNear({0.36f, 0.f, 0.f}, AccelerometerImpl::sm_dataSmoothed, "average");
}

TEST_F(AccelerometerTest, AverageMovesAFifthOfTheWayPerReading) {
  // After n readings of 1 from zero, the average is 1 - 0.8^n: 0.2, 0.36, 0.488, 0.5904.
  const float expected[] = {0.2f, 0.36f, 0.488f, 0.5904f};
  for (float average : expected) {
    AccelerometerImpl::setData({1.f, 0.f, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
    EXPECT_NEAR(average, AccelerometerImpl::sm_dataSmoothed.x, 1e-6f);
  }
}

// NaN and both infinities are tried in each component, and under a second orientation. After all
// of them, the stored vector and the average are both unchanged from the single good reading. So a
// dropped reading, unlike an unknown orientation, does not advance the average.
TEST_F(AccelerometerTest, NonFiniteReadingsAreDropped) {
  AccelerometerImpl::setData({1.f, 0.f, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float b : bad) {
    AccelerometerImpl::setData({0.f, b, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
    AccelerometerImpl::setData({b, 0.f, 0.f}, gr::Context::ORIENTATION_LANDSCAPE_HOME_RIGHT);
    AccelerometerImpl::setData({0.f, 0.f, b}, gr::Context::ORIENTATION_PORTRAIT);
  }
  expectNear({1.f, 0.f, 0.f}, AccelerometerImpl::sm_data, "stored");
  expectNear({0.2f, 0.f, 0.f}, AccelerometerImpl::sm_dataSmoothed, "average");
}

TEST_F(AccelerometerTest, StoppedAccelerometerReadsZeroWhileTheAverageGoesOn) {
  pf::Accelerometer accelerometer;
  AccelerometerImpl::setData({1.f, 0.f, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
  // A new accelerometer reads zero even though the shared average already holds 0.2.
  expectNear({0.f, 0.f, 0.f}, accelerometer.getDataFiltered(), "created stopped");

  accelerometer.start();
  expectNear({0.2f, 0.f, 0.f}, accelerometer.getDataFiltered(), "started");

  accelerometer.stop();
  // The average keeps moving while stopped, so 21 readings have been averaged by the next start.
  for (int i = 0; i < 20; ++i) AccelerometerImpl::setData({1.f, 0.f, 0.f}, gr::Context::ORIENTATION_PORTRAIT);
  expectNear({0.f, 0.f, 0.f}, accelerometer.getDataFiltered(), "stopped");

  accelerometer.start();
  // The expected value is 1 - 0.8^21, from the formula above. The tolerance is wider because of
  // rounding over 21 float steps.
  EXPECT_NEAR(1.f - std::pow(0.8f, 21.f), accelerometer.getDataFiltered().x, 1e-5f);

  // Every accelerometer object reads the same average.
  pf::Accelerometer other;
  other.start();
  expectNear(accelerometer.getDataFiltered(), other.getDataFiltered(), "shared");
}

}  // namespace
