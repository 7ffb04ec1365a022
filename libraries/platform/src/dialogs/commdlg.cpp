// The common dialogs on Qt's own dialogs: ChooseColorW over QColorDialog,
// GetOpenFileNameW and GetSaveFileNameW over QFileDialog. A hooked file dialog
// gets a dialog frame window and a child dialog as with Windows, so that the
// hook can subclass the frame and colour the dialog through its answers.
#include "commdlg/dialogclass.h"
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegExp>
#include <cwchar>

namespace {

// Runs the dialogs in place of exec() while it is set; its result is read as a QDialog result
// code.
DialogRunFunction g_runner;
// Set to 0 at the start of each dialog call, so that after a FALSE a 0 here means cancelled and
// another value means failed.
DWORD g_lastError = 0;

int runDialog(QDialog* dialog)
{
    return g_runner ? g_runner(dialog) : dialog->exec();
}

QWidget* ownerWidget(HWND owner)
{
    QWidget* w = owner ? QWidgetFromWindow(owner) : nullptr;
    return w ? w->window() : nullptr;
}

QColor colorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF colorRefOf(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

struct Filter
{
    QString name;
    QString patterns;
};

// Pairs of NUL-ended texts up to an empty one; a name without its patterns ends the list.
QList<Filter> filtersOf(LPCWSTR text)
{
    QList<Filter> out;
    // "Text\0*.txt\0\0" gives one filter, Text with *.txt: each step goes past a text and its NUL,
    // and the empty text ends the loop. A null list gives no filters.
    for (const wchar_t* p = text; p && *p;) {
        const QString name = QString::fromWCharArray(p);
        p += name.size() + 1;
        if (!*p)
            break;
        const QString patterns = QString::fromWCharArray(p);
        p += patterns.size() + 1;
        out.append(Filter{name, patterns});
    }
    return out;
}

// Windows' "*.*" is every file; a Qt pattern with a dot asks for a dot.
QString qtPatterns(const QString& patterns)
{
    QStringList out;
    // "*.txt;*.cpp" becomes "*.txt *.cpp"; empty parts, as after a closing semicolon, are dropped.
    for (const QString& pattern : patterns.split(QRegExp(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
        out.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return out.join(QLatin1Char(' '));
}

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The class of dialog windows, registered on first use.
void registerFrameClass()
{
    // Stays false when the registration fails, so that the next hooked dialog tries again.
    static bool done = false;
    if (done)
        return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = L"#32770";
    done = RegisterClassW(&wc) != 0;
}

// The frame and the child dialog of a hooked dialog; the frame is destroyed
// with its child when the dialog ends.
class HookFrame
{
public:
    HookFrame(OPENFILENAMEW* ofn, QFileDialog* dialog)
    {
        // Without a hook no window is made, and the destructor has nothing to destroy.
        if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook)
            return;
        registerFrameClass();
        m_frame = CreateWindowExW(0, L"#32770", ofn->lpstrTitle ? ofn->lpstrTitle : L"", WS_POPUP | WS_CAPTION, 0, 0,
                                  10, 10, ofn->hwndOwner, nullptr, nullptr, nullptr);
        m_child = m_frame ? CreateWindowExW(0, L"#32770", L"", WS_CHILD, 0, 0, 10, 10, m_frame, nullptr, nullptr, nullptr)
                          : nullptr;
        if (!m_child)
            return;
        // The hook gets the child and finds the frame as its parent. It must run before colour(),
        // since a frame subclassed here gives its answers there.
        ofn->lpfnHook(m_child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
        colour(ofn, dialog);
    }
    ~HookFrame()
    {
        if (m_frame)
            DestroyWindow(m_frame);
    }
    HookFrame(const HookFrame&) = delete;
    HookFrame& operator=(const HookFrame&) = delete;

private:
    // The background of the dialog and its texts as the frame answers for them.
    void colour(OPENFILENAMEW* ofn, QFileDialog* dialog)
    {
        // The DC only carries colours between this code and the handlers. The hook has already run
        // and may have destroyed the windows, hence the IsWindow checks before each message.
        HDC dc = gdi::createAttributeDC(m_frame);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        LRESULT brush = IsWindow(m_frame) ? SendMessageW(m_frame, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(m_frame))
                                          : 0;
        // When the frame gives no brush, the hook is asked directly, with the child as the dialog.
        if (!brush && IsWindow(m_child))
            brush = LRESULT(ofn->lpfnHook(m_child, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_child)));
        const QColor back = brush ? gdi::brushColor(reinterpret_cast<HBRUSH>(brush)) : QColor();
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // Here the brush only shows that the message was answered; the colour itself is read from
        // the DC. It was set to the system's text colour before, which therefore holds when a
        // handler returns a brush without choosing a text colour.
        const LRESULT textBrush = IsWindow(m_frame) ? SendMessageW(m_frame, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                                   reinterpret_cast<LPARAM>(m_child))
                                                    : 0;
        const QColor text = textBrush ? gdi::colorOf(GetTextColor(dc)) : QColor();
        gdi::destroyDC(dc);
        // A colour left invalid above keeps the dialog's own palette entry.
        QPalette pal = dialog->palette();
        if (back.isValid())
            pal.setColor(QPalette::Window, back);
        if (text.isValid())
            pal.setColor(QPalette::WindowText, text);
        dialog->setPalette(pal);
    }

    HWND m_frame = nullptr;
    HWND m_child = nullptr;
};

BOOL runFileDialog(OPENFILENAMEW* ofn, bool save)
{
    g_lastError = 0;
    // The size is tested before the later fields are read. A null structure counts as
    // CDERR_INITIALIZATION, one too short as CDERR_STRUCTSIZE.
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEW) || !ofn->lpstrFile || ofn->nMaxFile < 1) {
        g_lastError = ofn && ofn->lStructSize < sizeof(OPENFILENAMEW) ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION;
        return FALSE;
    }
    // The owner may go while the dialog runs, and the dialog with it (as an
    // owned window goes with its owner): then nothing was chosen.
    QPointer<QFileDialog> dialog = new QFileDialog(ownerWidget(ofn->hwndOwner));
    // Deletes the dialog on every way out. It refers to the QPointer itself, which is null once
    // the owner took the dialog along, and deleting null does nothing.
    struct Gone
    {
        QPointer<QFileDialog>& dialog;
        ~Gone() { delete dialog.data(); }
    } gone{dialog};
    // Set ahead of the other properties, as Qt wants for this option. With Qt's own widgets the
    // palette from HookFrame takes effect.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setWindowTitle(ofn->lpstrTitle ? QString::fromWCharArray(ofn->lpstrTitle)
                           : save          ? QStringLiteral("Save As")
                                           : QStringLiteral("Open"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(!save && (ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (save && !(ofn->Flags & OFN_OVERWRITEPROMPT))
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (ofn->lpstrDefExt)
        dialog->setDefaultSuffix(QString::fromWCharArray(ofn->lpstrDefExt));

    const QList<Filter> filters = filtersOf(ofn->lpstrFilter);
    QStringList qtFilters;
    for (const Filter& f : filters)
        qtFilters.append(QStringLiteral("%1 (%2)").arg(f.name, qtPatterns(f.patterns)));
    if (!qtFilters.isEmpty()) {
        dialog->setNameFilters(qtFilters);
        // nFilterIndex counts from 1: 2 selects the second filter, while 0 or a number past the
        // end selects the first.
        const int index = int(ofn->nFilterIndex) - 1;
        dialog->selectNameFilter(qtFilters.value(index >= 0 && index < qtFilters.size() ? index : 0));
    }

    // A preset name with a folder opens there; a bare name in the initial folder.
    const QString preset = QString::fromWCharArray(ofn->lpstrFile, int(wcsnlen(ofn->lpstrFile, ofn->nMaxFile)));
    const QFileInfo presetInfo(preset);
    // "/tmp/a.txt" opens /tmp with a.txt selected; for "a.txt" the folder stays empty and
    // lpstrInitialDir is used, if given.
    QString folder = preset.contains(QLatin1Char('/')) ? presetInfo.path() : QString();
    if (folder.isEmpty() && ofn->lpstrInitialDir)
        folder = QString::fromWCharArray(ofn->lpstrInitialDir);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    if (!preset.isEmpty())
        dialog->selectFile(presetInfo.fileName());

    int result;
    {
        // Built before the run, so that the hook has been called and the colours are set when the
        // dialog shows. The block ends the frame before the results are read.
        HookFrame frame(ofn, dialog);
        result = runDialog(dialog);
    }
    // The null test comes first, because a dialog gone with its owner cannot be asked for files.
    // The last error stays 0, as for a cancelled dialog.
    if (dialog.isNull() || result != QDialog::Accepted)
        return FALSE;
    const QString path = dialog->selectedFiles().value(0);
    if (path.isEmpty())
        return FALSE;
    // The closing NUL needs room too: with nMaxFile 260 a path of 259 fits and one of 260 fails,
    // leaving the caller's buffer as it was.
    if (path.size() >= int(ofn->nMaxFile)) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    w32::copyText(path, ofn->lpstrFile, int(ofn->nMaxFile));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // For "/tmp/a.txt" the offsets are 5 for the name and 7 for the extension. A dot in a folder
    // name does not count: "/a.b/c" gives extension offset 0.
    ofn->nFileOffset = WORD(slash + 1);
    ofn->nFileExtension = WORD(dot > slash ? dot + 1 : 0);
    const int chosen = qtFilters.indexOf(dialog->selectedNameFilter());
    // Back to counting from 1; a filter not found in the list leaves the caller's index alone.
    if (chosen >= 0)
        ofn->nFilterIndex = DWORD(chosen + 1);
    return TRUE;
}

} // namespace

BOOL ChooseColorW(CHOOSECOLORW* choose)
{
    g_lastError = 0;
    // Unlike in the file dialogs, a null structure is reported as CDERR_STRUCTSIZE too.
    if (!choose || choose->lStructSize < sizeof(CHOOSECOLORW)) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    QColorDialog dialog(ownerWidget(choose->hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A hook sees the dialog's window at WM_INITDIALOG; the title it gives
    // that window is the dialog's.
    if ((choose->Flags & CC_ENABLEHOOK) && choose->lpfnHook) {
        registerFrameClass();
        HWND frame = CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_CAPTION, 0, 0, 10, 10, choose->hwndOwner, nullptr,
                                     nullptr, nullptr);
        // This frame serves only the hook's call and is gone before the dialog runs. The hook may
        // destroy it itself, so it is checked before its title is read; an empty title keeps Qt's
        // own.
        if (frame) {
            choose->lpfnHook(frame, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(choose));
            if (IsWindow(frame)) {
                wchar_t title[256];
                if (GetWindowTextW(frame, title, 256) > 0)
                    dialog.setWindowTitle(QString::fromWCharArray(title));
                DestroyWindow(frame);
            }
        }
    }
    // lpCustColors must hold 16 entries. Qt keeps the custom colours for the whole process, not
    // for one dialog, so they are loaded before the run.
    if (choose->lpCustColors)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, colorOf(choose->lpCustColors[i]));
    dialog.setCurrentColor((choose->Flags & CC_RGBINIT) ? colorOf(choose->rgbResult) : QColor(Qt::black));
    const int result = runDialog(&dialog);
    // Copied back before the result is looked at, so custom colours changed in a cancelled dialog
    // reach the caller as well.
    if (choose->lpCustColors)
        for (int i = 0; i < 16; ++i)
            choose->lpCustColors[i] = colorRefOf(QColorDialog::customColor(i));
    if (result != QDialog::Accepted)
        return FALSE;
    // The selected colour is set when the dialog itself accepts. A runner may return Accepted
    // without that, and then the current colour counts.
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    choose->rgbResult = colorRefOf(chosen);
    return TRUE;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn)
{
    return runFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn)
{
    return runFileDialog(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return g_lastError;
}

// An empty function brings back exec().
void SetDialogRunner(DialogRunFunction run)
{
    g_runner = std::move(run);
}

// A reference to the variable itself, so it shows later changes by SetDialogRunner.
const DialogRunFunction& w32::dialogRunner()
{
    return g_runner;
}
