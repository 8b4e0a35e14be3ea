// LeakSanitizer's built-in suppressions for this program: fontconfig keeps caches for the
// life of the process that Qt never asks it to free.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
