#pragma once

#include <platform/windef.h>

#include <QList>

// Sounds of the Windows interface: a tone and the system's message beeps.
// The message-beep types are the message-box icon bits.
#ifndef MB_ICONASTERISK
#define MB_ICONASTERISK 0x00000040L
#endif

BOOL Beep(DWORD frequency, DWORD duration);
BOOL MessageBeep(UINT type);

// Every sound call is kept, so tests can see what would have sounded.
struct SoundCall
{
    bool tone;       // Beep rather than MessageBeep
    DWORD frequency; // Beep only
    DWORD duration;  // Beep only
    UINT type;       // MessageBeep only
};
QList<SoundCall> soundCalls();
void clearSoundCalls();
