/*
 * Counts OLE initialisations per thread, answering 0 first and 1 for repeats.
 */
#include <platform/ole2.h>

namespace {
thread_local int t_oleCount = 0;
}

HRESULT OleInitialize(LPVOID)
{
    return t_oleCount++ == 0 ? HRESULT(0) : HRESULT(1);
}

void OleUninitialize()
{
    if (t_oleCount > 0)
        --t_oleCount;
}
