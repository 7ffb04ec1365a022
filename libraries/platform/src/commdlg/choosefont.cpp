// The font chooser: Qt's font dialog inside a dialog window of the system,
// owned by the caller's window, which is disabled while the chooser runs.
// The hook gets WM_INITDIALOG with the record (it may set the title). With
// CF_EFFECTS a colour list of the system's sixteen text colours sits below
// the font dialog, starting at rgbColors and writing the choice back there.
#include "commdlg/dialogclass.h"

#include "gdi/gdi.h"

#include <platform/commdlg.h>
#include <platform/qtwindow.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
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

struct TextColor
{
    const char* name;
    COLORREF color;
};

const TextColor kTextColors[] = {
    {"Black", RGB(0, 0, 0)},
    {"Maroon", RGB(128, 0, 0)},
    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},
    {"Navy", RGB(0, 0, 128)},
    {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},
    {"Gray", RGB(128, 128, 128)},
    {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},
    {"Lime", RGB(0, 255, 0)},
    {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},
    {"Fuchsia", RGB(255, 0, 255)},
    {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

QIcon swatch(COLORREF color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    return QIcon(pixmap);
}

// The colour list with the record's colour chosen; a colour outside the
// sixteen is listed as "Custom".
QComboBox* colorList(COLORREF initial, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("fontColor"));
    int chosen = -1;
    for (const TextColor& c : kTextColors) {
        if (c.color == initial)
            chosen = list->count();
        list->addItem(swatch(c.color), QString::fromLatin1(c.name), uint(c.color));
    }
    if (chosen < 0) {
        chosen = list->count();
        list->addItem(swatch(initial), QStringLiteral("Custom"), uint(initial));
    }
    list->setCurrentIndex(chosen);
    return list;
}

// The font with the name of its family's style of the same weight and slant
// (the shortest, so "Book" before "Condensed Book"): the dialog finds its
// style by name and would otherwise show the family's first style.
QFont withStyleName(QFont font)
{
    const QFontDatabase fonts;
    QString best;
    for (const QString& style : fonts.styles(font.family())) {
        if (fonts.weight(font.family(), style) == font.weight() && fonts.italic(font.family(), style) == font.italic() && (best.isEmpty() || style.size() < best.size()))
            best = style;
    }
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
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
    auto* dialog = new QFontDialog(withStyleName(initial), host);
    dialog->setWindowFlags(Qt::Widget);
    if (cf->Flags & CF_FIXEDPITCHONLY)
        dialog->setOption(QFontDialog::MonospacedFonts);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);
    QComboBox* colors = nullptr;
    if (cf->Flags & CF_EFFECTS) {
        // Between the font choice and the buttons, as with the system's dialog.
        dialog->setOption(QFontDialog::NoButtons);
        auto* row = new QFormLayout;
        row->setContentsMargins(11, 0, 11, 0);
        colors = colorList(cf->rgbColors & 0xFFFFFF, host);
        auto* label = new QLabel(QStringLiteral("&Color:"), host);
        label->setBuddy(colors);
        row->addRow(label, colors);
        layout->addLayout(row);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, host);
        buttons->setContentsMargins(11, 0, 11, 11);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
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
    const COLORREF color = colors ? COLORREF(colors->currentData().toUInt()) : cf->rgbColors;
    if (owner)
        EnableWindow(owner, TRUE);
    DestroyWindow(window);
    if (!chosen)
        return FALSE;
    *cf->lpLogFont = gdi::logFontFromFont(font);
    cf->iPointSize = int(font.pointSizeF() * 10);
    cf->rgbColors = color;
    return TRUE;
}
