// Sanitizer settings of every test program, built into the program itself so that
// they hold however it is started (through ctest, by hand or under a debugger).
// Reports from system libraries are suppressed by library name in the suppression
// files; never add a suppression for the project's own code there.

#include <cstdlib>

#define ZU_USED extern "C" __attribute__((visibility("default"), used))

// No interception of __tls_get_addr: this toolchain's LeakSanitizer keeps stale records
// of the dynamic TLS blocks that it learns from it (those of libraries loaded at run
// time, such as Mesa's driver and the LLVM it compiles shaders with) and its leak check
// at exit can crash reading one ("Tracer caught signal 11"), depending on where memory
// happens to lie. Without the records those blocks are not roots of the leak check;
// the project's code keeps nothing in thread-local storage, and the libraries' own
// reports are suppressed by name.
ZU_USED const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
}

namespace {

// The programs a test starts (the data tools, the frame harness) have no settings of
// their own built in; they inherit this one through the environment, unless it is set.
const bool childOptionsSet = [] {
  setenv("ASAN_OPTIONS", "intercept_tls_get_addr=0", 0);
  return true;
}();

}  // namespace
ZU_USED const char* __lsan_default_options() {
  return "suppressions=" ZU_TESTS_DIR "/lsan.supp:print_suppressions=0";
}
ZU_USED const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
ZU_USED const char* __tsan_default_options() {
  return "suppressions=" ZU_TESTS_DIR "/tsan.supp:halt_on_error=1";
}
