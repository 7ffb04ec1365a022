#include <core/s3crashreporter.h>

#include <cstdio>
#include <unistd.h>

// Started by a failing program with the failure on file descriptor 3; its
// exit code becomes that program's. It ends at once: nothing of its own
// needs cleaning up, and the verdict must not change on the way out.
int main(int argc, char** argv)
{
    const int exitCode = s3RunCrashReporter(argc, argv);
    std::fflush(nullptr);
    _exit(exitCode);
}
