// The application shell: launch to the first presented frame (headless, and on the
// desktop when a display server is there), and the cost of one empty frame through the
// frame-loop thread and the main-thread queue against calling the frame directly.

#include <framework/App.h>
#include <framework/AppController.h>
#include <framework/MyEAGLView.h>
#include <platform/application.h>
#include <platform/folders.h>
#include <platform/headless.h>

#include <support/TempFolder.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// The least an App can do: a cleared, presented frame, or nothing at all.
class MinimalApp : public framework::App {
 public:
  MinimalApp(framework::OSInterface* os, bool draws) : App(os), m_draws(draws) {}
  void update(float, gr::Context* context, int) override {
    if (!m_draws) return;
    context->clear(0xFF000000, true, true, true);
    context->present();
  }

 private:
  bool m_draws;
};

bool s_appDraws = true;

struct Folders {
  zutest::TempFolder folder;
  Folders() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::setBundlePath(folder.path());
    platform::setDocumentsPath(folder.path());
  }
};

void launchToFirstFrame(benchmark::State& state, const char* backend) {
  Folders folders;
  s_appDraws = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    AppController controller;
    std::unique_ptr<platform::Application> application;
    try {
      application = platform::createApplication(backend);
    } catch (const platform::ApplicationError& error) {
      state.SkipWithError(error.what());
      return;
    }
    application->launch(controller);
    while (controller.contentView()->view().presentCount() == 0) application->runOnce(-1);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    application->finish();
  }
}

void BM_LaunchToFirstFrameHeadless(benchmark::State& state) { launchToFirstFrame(state, "headless"); }
BENCHMARK(BM_LaunchToFirstFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LaunchToFirstFrameDesktop(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display server (DISPLAY is not set): run under Xvfb");
    return;
  }
  launchToFirstFrame(state, "sdl");
}
BENCHMARK(BM_LaunchToFirstFrameDesktop)->UseManualTime()->Unit(benchmark::kMillisecond);

// An empty frame as the loop delivers it: the loop thread asks, the main thread runs
// it, the loop thread wakes, yields and asks again.
void BM_EmptyFrameThroughTheLoopThread(benchmark::State& state) {
  Folders folders;
  s_appDraws = false;
  AppController controller;
  platform::HeadlessApplication application;
  application.launch(controller);
  for (auto _ : state) {
    if (!application.pumpFrame()) {
      state.SkipWithError("no frame was asked for");
      break;
    }
  }
  application.finish();
}
BENCHMARK(BM_EmptyFrameThroughTheLoopThread);

// The same frame called on the main thread directly.
void BM_EmptyFrameCalledDirectly(benchmark::State& state) {
  Folders folders;
  s_appDraws = false;
  AppController controller;
  platform::HeadlessApplication application;
  application.launch(controller);
  controller.stopUpdate();
  while (application.mainQueue()->waitAndServeOne(10)) {
  }
  for (auto _ : state) controller.update();
  application.finish();
}
BENCHMARK(BM_EmptyFrameCalledDirectly);

}  // namespace

// The application's hooks, as this benchmark program defines them.
namespace framework {

void configure(App::Configuration&, OSInterface&) {}

App* init(OSInterface* os, gr::Context*) { return new MinimalApp(os, s_appDraws); }

}  // namespace framework
