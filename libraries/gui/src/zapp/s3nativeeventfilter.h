#pragma once

// The program's look at every native message before it is dispatched, as the
// message loop of a Windows program has it: the messages of the active native
// dialog go through the dialog manager (IsDialogMessageW), which moves the
// focus with Tab and the arrow keys, presses the default button on Return and
// IDCANCEL on Escape, and hands mnemonics to their controls. A control that
// keeps such a key for itself says so in its WM_GETDLGCODE answer.
#include <platform/winuser.h>

#include <QAbstractNativeEventFilter>

class s3NativeEventFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // Installs the program's one filter in the main thread's event loop; later
    // calls do nothing.
    static void install();
};

// The native dialog that is active (null: none). The filter is installed the
// first time a dialog becomes active.
void s3SetActiveModelessDialog(HWND dialog);
HWND s3ActiveModelessDialog();
