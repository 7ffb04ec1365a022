#pragma once

// Debugger output. On this platform the text goes to stderr unless a sink is
// installed; tests install one to capture what a debugger would have shown.
#include <platform/windef.h>

void OutputDebugStringW(LPCWSTR text);

// Receives every text given to OutputDebugStringW instead of stderr; null restores
// stderr. Returns the sink installed before.
using DebugOutputSink = void (*)(LPCWSTR text);
DebugOutputSink setDebugOutputSink(DebugOutputSink sink);

// Whether a debugger traces this process (on Linux: a tracer in
// /proc/self/status), and a break into it (SIGTRAP).
BOOL IsDebuggerPresent();
void DebugBreak();
