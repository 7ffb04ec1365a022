// The font chooser: Qt's font dialog inside a dialog window of the system,
// owned by the caller's window, which is disabled while the chooser runs.
// The hook gets WM_INITDIALOG with the record (it may set the title).
#include "commdlg/dialogclass.h"

#include "gdi/gdi.h"

#include <platform/commdlg.h>
#include <platform/qtwindow.h>

#include <QEventLoop>
#include <QFontDialog>
#include <QVBoxLayout>

namespace {

LRESULT fontProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // Closing the window is cancelling.
        if (QWidget* host = QWidgetFromWindow(hwnd))
            if (auto* dialog = host->findChild<QFontDialog*>())
                dialog->reject();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

BOOL ChooseFontW(CHOOSEFONTW* cf)
{
    if (!cf || !cf->lpLogFont)
        return FALSE;
    const QFont initial = (cf->Flags & CF_INITTOLOGFONTSTRUCT) ? gdi::fontFromLogFont(*cf->lpLogFont) : QFont();
    HWND window = w32::createCommonDialog(L"winvyxFontDialog", fontProc, cf->hwndOwner, L"Font", 560, 420);
    QWidget* host = QWidgetFromWindow(window);
    if (!window || !host)
        return FALSE;
    auto* dialog = new QFontDialog(initial, host);
    dialog->setWindowFlags(Qt::Widget);
    if (cf->Flags & CF_FIXEDPITCHONLY)
        dialog->setOption(QFontDialog::MonospacedFonts);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);
    if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook)
        cf->lpfnHook(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(cf));
    const HWND owner = cf->hwndOwner;
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    dialog->show();

    bool chosen = false;
    if (const DialogRunFunction& run = w32::dialogRunner()) {
        // A test's runner answers the shown dialog; its result stands.
        chosen = run(dialog) == QDialog::Accepted;
        if (chosen && dialog->result() != QDialog::Accepted)
            dialog->accept();
    } else {
        QEventLoop loop;
        QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
        chosen = dialog->result() == QDialog::Accepted;
    }
    const QFont font = dialog->selectedFont();
    if (owner)
        EnableWindow(owner, TRUE);
    DestroyWindow(window);
    if (!chosen)
        return FALSE;
    *cf->lpLogFont = gdi::logFontFromFont(font);
    cf->iPointSize = int(font.pointSizeF() * 10);
    return TRUE;
}
