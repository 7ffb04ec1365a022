#pragma once

#include <core/s3string.h>

class QIODevice;

// The register context of the failing thread, saved by the assertion path
// and by the crash handlers, and what the report and the box show of it.

// Saves the registers of the calling thread (the assertion path).
void s3SaveCurrentContext();
// Saves a context that a signal handler received (a ucontext_t).
void s3SaveSignalContext(const void* ucontext);
bool s3HasSavedContext();
void s3ClearSavedContext();

// Two lines naming this machine's registers; empty without a saved context.
s3String s3RegisterDump();
// Three regions of 48 bytes around instruction, stack and frame pointer.
s3String s3MemoryDump();
// The two short memory lines of the critical box.
s3String s3BoxMemoryLines();
// Reads memory that may be unmapped; false (and nothing read) when it is.
bool s3ReadMemory(quintptr address, void* buffer, size_t size);

// Writes the call stack of the failing point into the device.
void s3WriteStackTrace(QIODevice* device);
void s3StackTraceWrite(const s3String& text);
