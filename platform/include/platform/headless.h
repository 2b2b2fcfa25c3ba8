#ifndef PLATFORM_HEADLESS_H
#define PLATFORM_HEADLESS_H

// What tests and benchmarks drive on the headless application (application.h): its
// clock and its frames. Lifecycle events, touches, keys, accelerometer readings and
// interruptions are injected through the Application calls themselves.

#include <platform/application.h>

#include <cstdint>

namespace platform {

class HeadlessApplication : public Application {
 public:
  /// The clock starts at 0.
  HeadlessApplication();
  ~HeadlessApplication() override;

  const char* backendName() const override { return "headless"; }

  /// The clock: stays where it is put.
  std::int64_t currentTimeMicros() const override { return m_clock; }
  void setTimeMicros(std::int64_t micros) { m_clock = micros; }
  void advanceTimeMicros(std::int64_t micros) { m_clock += micros; }

  /// Waits up to timeoutMs milliseconds (negative: for ever) for one piece of
  /// main-thread work (a frame that the frame-loop thread asks for) and runs it;
  /// returns whether it ran one.
  bool pumpFrame(int timeoutMs = 10000) { return mainQueue()->waitAndServeOne(timeoutMs); }

  std::unique_ptr<Window> createWindow(const Rect& frame) override;
  std::unique_ptr<GLView> createGLView(const Rect& frame) override;
  std::unique_ptr<GLContext> createGLContext() override;

 protected:
  bool waitForEvents(int timeoutMs) override;

 private:
  std::int64_t m_clock = 0;
};

}  // namespace platform

#endif
