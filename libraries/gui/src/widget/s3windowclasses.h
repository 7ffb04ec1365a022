#pragma once

// The window classes of the native look that come from libraries: the grid
// control's library with its class "DataTableDLL", the common controls and
// the program's own class. The start-up enters them into the native window
// layer's class map; the clean-up frees them and their libraries.
#include <core/s3string.h>

#include <platform/winuser.h>

// The grid control's library ("Unable to load DataTable (%1)" when missing).
constexpr const char* s3GridLibraryName = "pvdtblu.dll";

bool s3LoadGridLibrary(s3String& errorText);
void s3RegisterWindowClasses();
void s3UnregisterWindowClasses();
// Loads the library (unless its name is empty) and enters the class with its
// procedure and module, also when the library did not load.
void s3RegisterClassLibrary(const s3String& className, const s3String& libraryName, WNDPROC procedure);
void s3RegisterClass(const s3String& className);
