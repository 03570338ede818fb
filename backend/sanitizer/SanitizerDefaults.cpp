// Linked into every executable of a sanitizer build (tests, their listing runs, the service the
// whole-system tests start): the runtimes read the suppression files beside this file by
// default, however the executable is started. Options in LSAN_OPTIONS / TSAN_OPTIONS still win.
#define TVQ_SANITIZER_VISIBLE extern "C" __attribute__((visibility("default"), used))

TVQ_SANITIZER_VISIBLE const char* __lsan_default_options()
{
    return "suppressions=" TVQ_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}

TVQ_SANITIZER_VISIBLE const char* __tsan_default_options()
{
    return "suppressions=" TVQ_SANITIZER_DIR "/tsan.supp:print_suppressions=0:second_deadlock_stack=1";
}
