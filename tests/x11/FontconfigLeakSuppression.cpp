// fontconfig leaks a little while it parses its configuration (inside
// libfontconfig, on first use); the leak checker would fail every program that
// draws text. Only allocations made inside libfontconfig are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Tests read these programs' stderr, which must stay free of the checker's summary.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
