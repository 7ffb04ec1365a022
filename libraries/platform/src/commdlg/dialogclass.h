#pragma once

// The window class the stand-in's common dialogs are made of, and the runner
// of modal ones (a test's, or none).
#include <platform/commdlg.h>

namespace w32 {

// A top-level dialog window owned by `owner`, in the class with `proc`.
HWND createCommonDialog(const wchar_t* className, WNDPROC proc, HWND owner, const wchar_t* title, int width, int height);
// A child control of the dialog with its numeric id.
HWND addDialogControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id, int x, int y,
                      int width, int height);
// The runner a test set, empty for the default run.
const DialogRunFunction& dialogRunner();

} // namespace w32
