#pragma once

#include <platform/winuser.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>

// The application's native event filter hands input to the dialog manager
// first, as the shell does for native dialogs.
class DialogFilter : public QAbstractNativeEventFilter
{
public:
    explicit DialogFilter(HWND dialog) : m_dialog(dialog) {}
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        return type == "windows_generic_MSG" && IsDialogMessageW(m_dialog, static_cast<MSG*>(message));
    }

private:
    HWND m_dialog;
};
