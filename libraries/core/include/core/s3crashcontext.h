#pragma once

#include <core/s3string.h>

#include <QVector>

class QIODevice;

// The register context of the failing thread, saved by the assertion path
// and by the crash handlers, and what the report and the box show of it.
// The crash reporter reads another process: it names that process as the
// target, and every memory read and stack walk here goes there.

// Saves the registers of the calling thread (the assertion path).
void s3SaveCurrentContext();
// Saves a context that a signal handler received (a ucontext_t); async-signal-safe.
void s3SaveSignalContext(const void* ucontext);
bool s3HasSavedContext();
void s3ClearSavedContext();
// Copies the saved context (a ucontext_t of `size` bytes); false without one.
// Async-signal-safe.
bool s3CopySavedContext(void* target, size_t size);

// The process and thread whose memory and stack are read; this process and
// the calling thread until set.
void s3SetCrashTarget(qint64 pid, qint64 tid);
qint64 s3CrashTargetPid();
qint64 s3CrashTargetTid();
// The target's program file.
s3String s3CrashTargetProgramPath();

// The machine's names of the instruction and the stack pointer ("RIP", "RSP").
s3String s3InstructionPointerName();
s3String s3StackPointerName();
// An address as lower-case hexadecimal digits of the machine's pointer width.
s3String s3HexAddress(quint64 address);

// Two lines naming this machine's registers; empty without a saved context.
s3String s3RegisterDump();
// Three regions of 48 bytes around instruction, stack and frame pointer.
s3String s3MemoryDump();
// The two short memory lines of the critical box.
s3String s3BoxMemoryLines();
// The saved instruction pointer; 0 without a saved context.
quintptr s3SavedInstructionPointer();
// Reads the target's memory, which may be unmapped; false (and nothing
// read) when it is.
bool s3ReadMemory(quintptr address, void* buffer, size_t size);
// Whether the target may write all of [address, address + size).
bool s3IsWritableMemory(quintptr address, size_t size);

// The call stack of the saved context, written by the symbol walk (source
// lines and names from the debugging information) when the symbol library
// can be prepared, otherwise by following the frame pointers.
void s3WriteStackTrace(QIODevice* device);
// The frame walk alone, as s3WriteStackTrace writes it without symbols.
void s3WriteFrameTrace(QIODevice* device);
// Writes a piece of the stack trace into the current device.
void s3StackTraceWrite(const s3String& text);
// Prepares the symbol library for the target; verbose writes its version,
// search path or failure into the current device.
bool s3InitSymbols(bool verbose);
void s3CleanupSymbols();

// The module (program or shared library file) that holds an address of the
// target; empty when unknown. Its base name is the file name up to its first dot.
s3String s3ModuleFileNameOfAddress(quintptr address);
s3String s3ModuleBaseNameOfAddress(quintptr address);

// The first three distinct modules on the saved call stack, innermost first,
// with the frame (from 1) where each first appears, and the function names at
// the first frames of modules 0 and 1 (only the symbol walk knows them).
struct s3FaultingModules
{
    s3String modules[3];
    int frames[3] = {0, 0, 0};
    s3String functions[2];
};
bool s3FindFaultingModules(s3FaultingModules* record);

// The words between two stack frames, as the stack sections show them.
s3String s3GapDump(quintptr from, quintptr to);
// A source file name cut to its last two path components.
s3String s3ShortSourceName(const s3String& fileName);
// A demangled name without its parameter list ("ns::f(int) const" -> "ns::f").
s3String s3UndecoratedName(const s3String& demangled);
