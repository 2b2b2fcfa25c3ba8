// Sanitizer settings of every test program, built into the program itself so that
// they hold however it is started (through ctest, by hand or under a debugger).
// Reports from system libraries are suppressed by library name in the suppression
// files; never add a suppression for the project's own code there.

#define ZU_USED extern "C" __attribute__((visibility("default"), used))

ZU_USED const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
ZU_USED const char* __lsan_default_options() {
  return "suppressions=" ZU_TESTS_DIR "/lsan.supp:print_suppressions=0";
}
ZU_USED const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
ZU_USED const char* __tsan_default_options() {
  return "suppressions=" ZU_TESTS_DIR "/tsan.supp:halt_on_error=1";
}
