// Run-time settings of every program in the sanitized build, so that ctest, scripts and a program
// started by hand check the same way. ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.
//
// intercept_tls_get_addr=0: with this C library the leak check's own record of the thread storage of
// loaded libraries goes wrong once Mesa is loaded, and the check crashes at exit instead of
// reporting. Without the record that storage is still scanned through the threads' pointers to it,
// so a leak of ours is still reported.
extern "C" {
const char* __asan_default_options() {
  return "detect_leaks=1:intercept_tls_get_addr=0:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
