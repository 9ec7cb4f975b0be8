// Leaks of libraries the tests load, which are not ours to fix: fontconfig
// keeps a few bytes once per process from parsing its configuration files.

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
