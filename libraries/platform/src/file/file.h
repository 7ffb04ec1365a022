#pragma once

// The file handles of CreateFileW, closed through the one CloseHandle.
#include <platform/windef.h>

namespace w32 {

// True when the handle was an open file, which is now closed.
bool closeFile(HANDLE handle);

} // namespace w32
