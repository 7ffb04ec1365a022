/*
 * Fills the Windows record for the open and save dialogs and runs them. The constructor prepares
 * the texts, buffer and flags; exec in the derived classes adds its own flag and calls the system,
 * which writes the chosen path into the same buffer that held the preset name. With a theme colour
 * for dialogs, hook replaces the frame's window procedure by frameProc, which answers the colour
 * messages and passes the others on. The replaced procedures are kept per window handle in one
 * table shared by all dialogs.
 */
#include "widget/filedialog/s3filedialogbasewin.h"

#include "gdi/s3brushcache.h"
#include "widget/s3iwidget.h"

#include <core/s3color.h>
#include <core/s3themeconfig.h>

#include <platform/wingdi.h>

#include <QFileInfo>
#include <QHash>

namespace {

// The procedures the dialog frames had before the hook subclassed them.
QHash<HWND, WNDPROC>& previousProcs()
{
    static QHash<HWND, WNDPROC> procs;
    return procs;
}

// For these messages wParam is the device context, and the returned brush paints the background.
// The text background gets the same colour, or labels would stand out as boxes.
LRESULT dialogColour(WPARAM wParam)
{
    const QColor color = s3ThemeColor(colorDialog);
    SetBkColor(reinterpret_cast<HDC>(wParam), s3ColorToColorRef(color));
    return reinterpret_cast<LRESULT>(s3GetBrush(color));
}

} // namespace

s3FileDialogBaseWin::s3FileDialogBaseWin(s3IWidget* parent, const s3String& caption, const s3String& presetFile,
                                         const s3String& startDirectory, const s3String& defaultSuffix,
                                         const s3FileFilterList& filters)
    : m_defaultSuffix(defaultSuffix), m_title(caption)
{
    // The preset's name only, cut to the buffer.
    s3String(QFileInfo(presetFile).fileName()).copyTo(m_fileBuffer, kFileBufferSize);
    QString folder = QFileInfo(presetFile).path();
    if (presetFile.isEmpty() || folder.isEmpty() || folder == QLatin1String("."))
        folder = startDirectory.isEmpty() ? QStringLiteral(".") : QString(startDirectory);
    m_initialDir = s3String(folder).toSlashes();
    // Each filter becomes two zero-ended strings, for example "Logs (*.log)" and "*.log", and an
    // empty string after the last pair ends the list.
    for (const s3FileFilter& filter : filters) {
        m_filter += s3String("%1 (%2)").arg(filter.name(), filter.pattern());
        m_filter += QChar(0);
        m_filter += filter.pattern();
        m_filter += QChar(0);
    }
    m_filter += QChar(0);
    m_filter += QChar(0);

    // The record stores bare pointers into these strings, so they are members, must not change
    // after this point, and the class cannot be copied. toStdWString keeps the zeros inside the
    // filter.
    m_filterText = m_filter.toStdWString();
    m_titleText = m_title.toStdWString();
    m_initialDirText = m_initialDir.toStdWString();
    m_defaultSuffixText = m_defaultSuffix.toStdWString();
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = reinterpret_cast<HWND>(s3WinIdOf(parent));
    m_ofn.lpstrFilter = m_filterText.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer;
    m_ofn.nMaxFile = kFileBufferSize;
    m_ofn.lpstrInitialDir = m_initialDirText.c_str();
    m_ofn.lpstrTitle = m_titleText.c_str();
    m_ofn.lpstrDefExt = m_defaultSuffixText.c_str();
    // With a hook, OFN_EXPLORER is needed to keep the Explorer look and OFN_ENABLESIZING to keep
    // the dialog resizable.
    m_ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLESIZING;
    if (!s3ThemeColorIsDefault(colorDialog)) {
        m_ofn.lpfnHook = hook;
        m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
        m_ofn.Flags |= OFN_ENABLEHOOK;
    }
}

// Until exec has succeeded this may still be the preset name, so check the result of exec first.
s3String s3FileDialogBaseWin::fileName() const
{
    return s3String::fromWCharArray(m_fileBuffer);
}

UINT_PTR s3FileDialogBaseWin::hook(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // The visible frame is the hook dialog's parent: it is subclassed until it ends.
        HWND frame = GetParent(dialog);
        // A second subclassing would store frameProc as its own predecessor, and each message
        // passed on would call it again without end.
        if (frame && !previousProcs().contains(frame)) {
            const auto previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&s3FileDialogBaseWin::frameProc)));
            previousProcs().insert(frame, previous);
        }
        return 0;
    }
    if (message == WM_CTLCOLORDLG)
        return UINT_PTR(dialogColour(wParam));
    return 0;
}

LRESULT s3FileDialogBaseWin::frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looked up before WM_DESTROY removes the entry, so that the old procedure still receives that
    // message. The entry must go because Windows can reuse a handle, and hook would then skip the
    // new frame.
    const WNDPROC previous = previousProcs().value(frame, nullptr);
    if (message == WM_DESTROY) {
        if (previous)
            SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        previousProcs().remove(frame);
    } else if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) {
        return dialogColour(wParam);
    }
    return previous ? CallWindowProcW(previous, frame, message, wParam, lParam) : 0;
}

// False stands for a cancelled dialog as well as for a failure, such as a path too long for the
// buffer.
bool s3FileOpenDialogWin::exec()
{
    m_ofn.Flags |= OFN_FILEMUSTEXIST;
    return GetOpenFileNameW(&m_ofn) && !fileName().isEmpty();
}

bool s3FileSaveAsDialogWin::exec(bool confirmOverwrite)
{
    if (confirmOverwrite)
        m_ofn.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameW(&m_ofn) && !fileName().isEmpty();
}
