// fontconfig builds its configuration on first use and keeps it for the life
// of the process, which the leak checker reports at exit. Only allocations made
// inside libfontconfig are excused; every leak of ours still fails the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
