// Counting and logging GL calls by swapping wrappers into the dispatch table.

#include <platform/gl.h>

#include <charconv>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <type_traits>

namespace platform {

GLRecorder* GLRecorder::sm_active = nullptr;

namespace {

template <typename T>
GLArg glArg(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return {GLArg::Pointer, 0, 0.0, static_cast<const void*>(value)};
  } else if constexpr (std::is_floating_point_v<T>) {
    return {GLArg::Real, 0, static_cast<double>(value), nullptr};
  } else {
    static_assert(std::is_integral_v<T>, "GL arguments are integers, reals or pointers");
    return {GLArg::Integer, static_cast<long long>(value), 0.0, nullptr};
  }
}

template <typename... T>
std::vector<GLArg> glArgs(T... values) {
  return {glArg(values)...};
}

}  // namespace

// The wrappers are plain functions (the table holds C function pointers), so they find
// their recorder through sm_active. Counting comes before the real call, so a call that
// does not return is still seen.
struct GLRecorderHooks {
#define PLATFORM_GL_WRAP(ret, name, params, args)                                       \
  static ret GL_APIENTRY wrap_##name params {                                           \
    GLRecorder& recorder = *GLRecorder::sm_active;                                      \
    ++recorder.m_counts[static_cast<int>(GLEntry::name)];                               \
    if (recorder.m_detail == GLRecorder::Calls)                                         \
      recorder.m_calls.push_back(GLCall{GLEntry::name, glArgs args});                   \
    return recorder.m_saved.name args;                                                  \
  }
  PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_WRAP)
  PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_WRAP)
#undef PLATFORM_GL_WRAP

  static void install() {
#define PLATFORM_GL_INSTALL(ret, name, params, args) gl.name = &wrap_##name;
    PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_INSTALL)
    PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_INSTALL)
#undef PLATFORM_GL_INSTALL
  }
};

GLRecorder::GLRecorder(Detail detail) : m_saved(gl), m_detail(detail), m_counts{} {
  if (sm_active) throw std::logic_error("GLRecorder: another recorder is already active");
  // An entry is null only before a GL context exists (or after it is gone); wrapping an
  // empty table would turn a clear misuse into a jump through a null pointer later.
  if (!gl.glClear) throw std::logic_error("GLRecorder: no GL table loaded, make a GL context first");
  sm_active = this;
  GLRecorderHooks::install();
}

GLRecorder::~GLRecorder() {
  gl = m_saved;
  sm_active = nullptr;
}

unsigned long GLRecorder::count(GLEntry entry) const {
  int index = static_cast<int>(entry);
  return index >= 0 && index < glEntryCount ? m_counts[index] : 0;
}

unsigned long GLRecorder::total() const {
  unsigned long sum = 0;
  for (unsigned long n : m_counts) sum += n;
  return sum;
}

std::vector<GLCall> GLRecorder::callsTo(GLEntry entry) const {
  std::vector<GLCall> found;
  for (const GLCall& call : m_calls)
    if (call.entry == entry) found.push_back(call);
  return found;
}

void GLRecorder::clear() {
  m_counts.fill(0);
  m_calls.clear();
}

std::string GLCall::toString() const {
  std::string text = glEntryName(entry);
  text += '(';
  char buffer[64];
  for (std::size_t i = 0; i < args.size(); ++i) {
    const GLArg& arg = args[i];
    if (i) text += ", ";
    // Numbers through to_chars, not printf: the text must not depend on the locale.
    switch (arg.kind) {
      case GLArg::Integer:
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, arg.integer).ptr);
        break;
      case GLArg::Real:
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, arg.real).ptr);
        break;
      case GLArg::Pointer:
        if (arg.pointer) {
          std::snprintf(buffer, sizeof buffer, "%p", arg.pointer);
          text += buffer;
        } else {
          text += "NULL";
        }
        break;
    }
  }
  text += ')';
  return text;
}

std::ostream& operator<<(std::ostream& out, const GLCall& call) { return out << call.toString(); }

}  // namespace platform
