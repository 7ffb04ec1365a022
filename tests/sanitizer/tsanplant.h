#pragma once

// What the planted races' program (tsanplant.cpp) shares with its other parts.

class QThread;

// Each race stays in a function of its own: the compiler neither inlines it
// nor turns its last call into a jump.
#if defined(__clang__)
#define PLANTED __attribute__((noinline, disable_tail_calls))
#else
#define PLANTED __attribute__((noipa, optimize("no-optimize-sibling-calls")))
#endif

// A thread of our shared library (tsanplantlib.cpp) that writes "library" into
// the text through a Qt call once started.
QThread* plantedLibraryThread(char* text);

// The socket thread's app messages (tsanplantcomm.cpp).
int plantAppMessage(int argc, char** argv);
