// The application: the back-end table, the loop, the lifecycle and the delivery of
// input, as every back end shares them.

#include "application/application_backend.h"

#include <platform/accelerometer.h>
#include <platform/audio_session.h>
#include <platform/desktop.h>
#include <platform/urlopener.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Tried in this order when no back end is named.
const ApplicationBackend* const s_backends[] = {
    &sdl::applicationBackend,
    &headless::applicationBackend,
};

Application* s_shared = nullptr;

enum TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

std::string knownBackends() {
  std::string names;
  for (const ApplicationBackend* backend : s_backends) {
    if (!names.empty()) names += ", ";
    names += backend->name;
  }
  return names;
}

std::unique_ptr<Application> create(const ApplicationBackend& backend) {
  try {
    return backend.create();
  } catch (const ApplicationError& error) {
    throw ApplicationError(std::string(backend.name) + " application: " + error.what());
  }
}

}  // namespace

Application::Application(const char* backend) : m_queue(std::make_shared<MainQueue>()) {
  if (s_shared) throw ApplicationError("an application already exists; destroy it before creating another");
  s_shared = this;
  selectURLOpenerBackend(backend);
}

Application::~Application() {
  finish();
  if (s_shared == this) s_shared = nullptr;
  // Without an application URLs are only recorded again.
  selectURLOpenerBackend("headless");
}

Application* Application::shared() { return s_shared; }

// ---- The loop ---------------------------------------------------------------------

int Application::run(ApplicationDelegate& delegate) {
  launch(delegate);
  while (!m_terminationRequested) runOnce(-1);
  return finish();
}

void Application::launch(ApplicationDelegate& delegate) {
  if (m_launched) throw ApplicationError("the application was launched already");
  if (m_finished) throw ApplicationError("the application has finished");
  m_launched = true;
  m_delegate = &delegate;
  delegate.applicationDidFinishLaunching();
  becomeActive();
}

bool Application::runOnce(int timeoutMs) {
  // Work that is waiting already must not wait for a window event.
  bool handled = waitForEvents(m_queue->hasWork() ? 0 : timeoutMs);
  while (!m_finished && m_queue->serveOne()) handled = true;
  return handled;
}

void Application::terminate(int exitCode) {
  if (m_terminationRequested) return;
  m_terminationRequested = true;
  m_exitCode = exitCode;
}

int Application::finish() {
  if (m_finished) return m_exitCode;
  m_finished = true;
  // First the queue: a frame-loop thread waiting on it is released, and no work it
  // asks for runs during or after the delegate's teardown.
  m_queue->close();
  if (m_launched && m_delegate) {
    ApplicationDelegate* delegate = m_delegate;
    m_active = false;
    m_down.clear();
    delegate->applicationWillTerminate();
  }
  m_delegate = nullptr;
  return m_exitCode;
}

// ---- Lifecycle ----------------------------------------------------------------------

void Application::becomeActive() {
  if (!m_launched || m_finished || m_active) return;
  m_active = true;
  m_delegate->applicationDidBecomeActive();
}

void Application::resignActive() {
  if (!m_launched || m_finished || !m_active) return;
  // Every touch that began ends before the application goes: the view never keeps a
  // finger that the platform has forgotten.
  if (!m_down.empty()) {
    std::vector<Touch> down = m_down;
    dispatchTouches(CANCELLED, down);
  }
  m_active = false;
  m_delegate->applicationWillResignActive();
}

// ---- Input ------------------------------------------------------------------------

void Application::touchesBegan(const std::vector<Touch>& touches) { dispatchTouches(BEGAN, touches); }
void Application::touchesMoved(const std::vector<Touch>& touches) { dispatchTouches(MOVED, touches); }
void Application::touchesEnded(const std::vector<Touch>& touches) { dispatchTouches(ENDED, touches); }
void Application::touchesCancelled(const std::vector<Touch>& touches) { dispatchTouches(CANCELLED, touches); }

void Application::dispatchTouches(int phase, const std::vector<Touch>& touches) {
  for (const Touch& touch : touches)
    if (touch.id == 0) throw std::invalid_argument("touch id 0: a touch object is never null");
  if (!m_launched || m_finished) return;

  auto downAt = [&](std::uintptr_t id) {
    return std::find_if(m_down.begin(), m_down.end(), [&](const Touch& t) { return t.id == id; });
  };

  // Only touches that may take this step go on, each once per event.
  std::vector<Touch> changed;
  std::vector<Touch> ending;  // touches that begin again while down: they end first
  for (const Touch& touch : touches) {
    bool listed = std::any_of(changed.begin(), changed.end(), [&](const Touch& t) { return t.id == touch.id; });
    if (listed) continue;
    auto down = downAt(touch.id);
    if (phase == BEGAN) {
      if (down != m_down.end()) {
        ending.push_back(touch);
        m_down.erase(down);
      }
      m_down.push_back(touch);
      changed.push_back(touch);
    } else if (down != m_down.end()) {
      if (phase == MOVED)
        *down = touch;
      else
        m_down.erase(down);
      changed.push_back(touch);
    }
  }

  Window* window = m_keyWindow;
  GLView* view = window ? window->topView() : nullptr;
  ViewResponder* responder = view ? view->responder() : nullptr;
  if (!responder) return;
  if (!ending.empty()) responder->touchesEnded(ending);
  if (changed.empty()) return;
  switch (phase) {
    case BEGAN: responder->touchesBegan(changed); break;
    case MOVED: responder->touchesMoved(changed); break;
    case ENDED: responder->touchesEnded(changed); break;
    default: responder->touchesCancelled(changed); break;
  }
}

void Application::hardwareKey(HardwareKey key, bool down) {
  if (!m_launched || m_finished) return;
  Window* window = m_keyWindow;
  GLView* view = window ? window->topView() : nullptr;
  if (ViewResponder* responder = view ? view->responder() : nullptr) responder->hardwareKey(key, down);
}

void Application::accelerate(double x, double y, double z) {
  if (!m_launched || m_finished) return;
  Accelerometer::shared().deliver(x, y, z);
}

void Application::audioInterruption(bool begins) {
  if (!m_launched || m_finished) return;
  AudioSession::shared().interrupt(begins ? AudioSession::BEGIN_INTERRUPTION : AudioSession::END_INTERRUPTION);
}

// ---- Status bar and idle timer ------------------------------------------------------

void Application::setStatusBarOrientation(InterfaceOrientation orientation) {
  if (orientation == m_statusBarOrientation) return;
  m_statusBarOrientation = orientation;
  statusBarOrientationChanged();
}

void Application::setIdleTimerDisabled(bool disabled) {
  if (disabled == m_idleTimerDisabled) return;
  m_idleTimerDisabled = disabled;
  idleTimerChanged();
}

// ---- Creation ---------------------------------------------------------------------

std::unique_ptr<Application> createApplication(const char* backend) {
  if (backend && *backend) {
    for (const ApplicationBackend* entry : s_backends)
      if (std::strcmp(entry->name, backend) == 0) return create(*entry);
    throw ApplicationError(std::string("unknown platform back end \"") + backend + "\"; known: " + knownBackends());
  }
  if (s_shared) throw ApplicationError("an application already exists; destroy it before creating another");

  std::string reasons;
  for (const ApplicationBackend* entry : s_backends) {
    // Without a display the desktop is not even tried: it would only fail.
    if (entry == &sdl::applicationBackend && !desktop::displayAvailable()) continue;
    try {
      return create(*entry);
    } catch (const ApplicationError& error) {
      reasons += std::string("\n  ") + error.what();
    }
  }
  throw ApplicationError("no platform back end could be created:" + reasons);
}

}  // namespace platform
