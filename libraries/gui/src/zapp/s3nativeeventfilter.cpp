/*
 * Gives the active native dialog, then an HTML control's accelerators, first claim on each Windows
 * message, before Qt dispatches it.
 */
#include "zapp/s3nativeeventfilter.h"

#include "widget/browser/s3subclassiexplorer.h"

#include <core/s3testflagset.h>

#include <QCoreApplication>

namespace {

HWND g_activeDialog = nullptr;

} // namespace

bool s3NativeEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    // Other platforms' events pass through the same filters.
    if (!message || eventType != "windows_generic_MSG")
        return false;
    auto* msg = static_cast<MSG*>(message);
    // A true result ends the message here: the dialog manager has already dispatched it, so Qt
    // must not handle it again.
    if (g_activeDialog && IsDialogMessageW(g_activeDialog, msg))
        return true;
    // The page of a hosted HTML control may translate its accelerators first.
    return !glob::testFlags()->contains(261) && TranslateBrowserAccelerator(msg);
}

void s3NativeEventFilter::install()
{
    // Stays null while there is no application object, so a later call can still install it.
    static s3NativeEventFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new s3NativeEventFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

void s3SetActiveModelessDialog(HWND dialog)
{
    if (dialog)
        s3NativeEventFilter::install();
    g_activeDialog = dialog;
}

HWND s3ActiveModelessDialog()
{
    return IsWindow(g_activeDialog) ? g_activeDialog : nullptr;
}
