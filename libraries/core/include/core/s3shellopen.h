#pragma once

#include <core/s3string.h>

#include <platform/windef.h>

class s3EventModel;

// Opens a document, folder or URL with the program the desktop associates
// with it, for the given model (whose frame owns what the shell shows). A
// local file may be waited for up to waitMs; a file without associated
// program is offered to the system's Open With dialog. The opened program
// gets the same environment as a started program, one-time password included.
bool s3ShellOpen(s3EventModel* model, const s3String& fileNameOrURL, const s3String& operation,
                 const s3String& parameters, const s3String& oneTimePassword, int waitMs, s3String* errorText);
// The same with the owner window already found (a worker thread never looks at
// a model: its owner is found in the main thread before the worker starts).
bool s3ShellOpenWithOwner(HWND owner, const s3String& fileNameOrURL, const s3String& operation,
                          const s3String& parameters, const s3String& oneTimePassword, int waitMs,
                          s3String* errorText);
