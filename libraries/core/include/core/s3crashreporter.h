#pragma once

#include <core/s3string.h>

// The fatal path in two processes. A failing process does only what is safe
// at any moment (inside a signal handler, with any lock held): it starts the
// crash reporter program "winvyxcrash" (found through WINVYX_CRASH_REPORTER,
// else beside the program), hands it a fixed record of the failure and waits.
// A helper thread of the failing process adds what only that process knows;
// the reporter waits for it for a bounded time. The reporter reads the
// failing process's memory and stack through /proc, shows the critical box,
// writes the error report and tells the failing process its exit code.

// Prepares the hand-over once: the reporter's path and arguments, the helper
// thread. The crash handlers call it when they are installed; the first
// fatal error calls it otherwise.
void s3PrepareCrashReporter();

// Copies where an error report goes (local settings directory, fetch mark,
// server, client directory) and the temporary directory into memory the
// fatal path hands to the reporter as it is, so that the report is written
// where it belongs even when this process can no longer tell it (a crash
// inside the allocator). Called by whatever changes one of them.
void s3NoteErrorReportPlace();

// The reporter program's work, reading the failure from file descriptor 3.
// Returns the failing process's exit code: 1 after the foreign-module
// message, 255 (-1) otherwise.
int s3RunCrashReporter(int argc, char** argv);

// In the reporter: the rest of the fatal path for an error of the failing
// process (error text, critical box, error report). Returns 255.
int s3FinishFatalError(int errorNumber, const s3String& text, const s3String& file, int line,
                       const s3String& function);
// In the reporter: the critical box, on stderr too; under the autotest flag
// on stderr only, and into the failing process's error log when it has one;
// on stderr only where there is no desktop (the offscreen or minimal platform).
void s3ShowReporterBox(const s3String& text);
// In the reporter: removes the failing process's temporary directory.
void s3RemoveReportedTempDir();
