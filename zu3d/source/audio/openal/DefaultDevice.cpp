// Opening the default sound device: ALSA's messages are held back while OpenAL Soft
// opens it, through ALSA's error handler for the calling thread. ALSA is reached at run
// time, as OpenAL Soft reaches it, so a machine without it needs nothing here.
#include "DefaultDevice.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace audio {

namespace {

// ALSA's handler of the errors reported on one thread, and its setter (alsa/error.h;
// in the library since 1.1.6). The setter returns the handler it replaces.
typedef void (*LocalErrorHandler)(const char* file, int line, const char* function, int error, const char* format,
                                  va_list arguments);
typedef LocalErrorHandler (*SetLocalErrorHandler)(LocalErrorHandler handler);

thread_local std::vector<std::string>* t_held = nullptr;  // the lines held on this thread

void holdLine(const char* file, int line, const char* function, int error, const char* format, va_list arguments) {
  if (!t_held) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format ? format : "", arguments);
  std::string held = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) + ":(" +
                     (function ? function : "") + ") " + text;
  if (error) held += std::string(": ") + std::strerror(error < 0 ? -error : error);
  t_held->push_back(held + "\n");
}

// Holds what ALSA reports on this thread for as long as it lives.
class AlsaLinesHeld {
 public:
  AlsaLinesHeld() {
    // Loaded only when it is there; OpenAL Soft then finds the same library loaded.
    m_library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!m_library) return;
    m_set = reinterpret_cast<SetLocalErrorHandler>(::dlsym(m_library, "snd_lib_error_set_local"));
    if (!m_set) return;
    t_held = &m_lines;
    m_previous = m_set(&holdLine);
  }
  ~AlsaLinesHeld() {
    if (m_set) {
      m_set(m_previous);
      t_held = nullptr;
    }
    if (m_library) ::dlclose(m_library);
  }
  AlsaLinesHeld(const AlsaLinesHeld&) = delete;
  AlsaLinesHeld& operator=(const AlsaLinesHeld&) = delete;

  const std::vector<std::string>& lines() const { return m_lines; }

 private:
  void* m_library = nullptr;
  SetLocalErrorHandler m_set = nullptr;
  LocalErrorHandler m_previous = nullptr;
  std::vector<std::string> m_lines;
};

std::atomic<bool> s_silenceSaid{false};

}  // namespace

ALCdevice* openDefaultDevice() {
  std::vector<std::string> lines;
  ALCdevice* device;
  {
    AlsaLinesHeld held;
    device = alcOpenDevice(nullptr);
    lines = held.lines();
  }
  if (device) {
    for (const std::string& line : lines) std::fputs(line.c_str(), stderr);
  } else if (!s_silenceSaid.exchange(true)) {
    std::fputs("No sound device: the game runs silent\n", stderr);
  }
  std::fflush(stderr);
  return device;
}

}  // namespace audio
