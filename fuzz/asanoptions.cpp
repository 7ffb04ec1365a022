// Sanitizer defaults of the real fuzzers (an ASAN_OPTIONS setting still wins).
// A long run feeds the allocator ever longer inputs; with the default 256 MB of
// quarantine the size classes it fills keep growing past libFuzzer's memory
// limit although no target keeps anything between inputs.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

// fontconfig loses a few blocks of its own when Qt first asks it for fonts;
// the leak checker would stop every target that lays out text on them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// A run checks for leaks after many inputs; the fontconfig blocks it passes
// over are no news, so it does not list them each time.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
