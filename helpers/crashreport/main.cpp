#include <core/s3crashreporter.h>

// Started by a failing program with the failure on file descriptor 3; its
// exit code becomes that program's.
int main(int argc, char** argv)
{
    return s3RunCrashReporter(argc, argv);
}
