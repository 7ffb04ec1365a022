#pragma once

// OLE for the thread that calls it. The stand-in has no COM apartments: the
// first call answers S_OK, each further one S_FALSE (already initialised), as
// Windows does; each needs its OleUninitialize.
#include <platform/windef.h>

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
