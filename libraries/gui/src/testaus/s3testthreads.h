#pragma once

// The console's thread, point and flag tests. The test threads are plain
// system threads that write trace lines under the console's test mutex; they
// are counted so that the console does not close while one writes and the
// program does not end under a running one.

#include <core/s3string.h>

// Starts one test thread; its number is the next of the process.
void s3TestStartThread();
// One thread line "%1%2 (%3) wait = %4 ms" under the test mutex.
void s3TestThreadTrace(const s3String& prefix, int number, int pass);
// Test threads that have not yet written their last line.
int s3TestRunningThreads();
// Waits until no test thread runs; registered to run when the application ends.
void s3TestWaitForThreads();
// The pause between a thread's passes, 2000 ms unless a test shortens it.
void s3TestSetThreadPause(int milliseconds);

void s3TestQtPoint();
void s3TestToggleMainWindowFlag();
