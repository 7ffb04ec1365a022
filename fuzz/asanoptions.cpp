// Sanitizer defaults of the real fuzzers (an ASAN_OPTIONS setting still wins).
// A long run feeds the allocator ever longer inputs; with the default 256 MB of
// quarantine the size classes it fills keep growing past libFuzzer's memory
// limit although no target keeps anything between inputs.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
