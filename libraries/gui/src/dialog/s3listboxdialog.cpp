/*
 * Sizes and builds a list window from its rows, preselects a row and reads the selection back
 * after the end. Width and height are worked out in characters and lines before the layout text is
 * made, since the layout takes them as numbers. Once the window exists, its model sets up the
 * widgets and takes the current row before the window is shown.
 */
#include "dialog/s3listboxdialog.h"

#include "dialog/s3dialogbuttons.h"
#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3reffont.h"
#include "layout/s3dialogfactory.h"
#include "model/dialog/s3listboxdialogeventmodel.h"

#include <QApplication>

s3DocWindow* s3ListBoxDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                             const QStringList& headings, const QStringList& alignments,
                             const QList<s3ListBoxDialogRow>& rows, bool multiSelection, bool readOnly,
                             int currentRow, bool modal, s3IWidget* placeBeside)
{
    QList<bool> right;
    // value() gives an empty string past the end, so a heading without an alignment is
    // left-aligned: three headings with "-", "+" give false, true, false.
    for (int i = 0; i < headings.size(); ++i)
        right.append(alignments.value(i) == QLatin1String("+"));
    // As wide as the widest row (its columns side by side), at least the title.
    const s3FontMetrics metrics(QApplication::font());
    int widest = 0;
    for (const s3ListBoxDialogRow& row : rows)
        widest = qMax(widest, metrics.horizontalAdvance(row.columns.join(QStringLiteral("    "))));
    int chars = metrics.pixelSizeToCharSize(QSize(widest, 1)).width() + 2;
    // At least the search bar: its field of 20 characters and its two buttons.
    const int searchBar = 20 + metrics.pixelSizeToCharSize(QSize(2 * 40, 1)).width() + 1;
    chars = qMax(chars, qMax(searchBar, s3TitleWidthInChars(title)));
    // No rows still give one line, 7 rows give 7, and 50 rows give 20.
    const int lines = qBound(1, rows.size(), 20);

    const s3LayoutText layout = s3DialogLayouts::listBox(s3DialogTitle(title), headings, right, rows, multiSelection,
                                                         readOnly, chars, lines, s3ButtonPaneColor());
    auto* model = new s3ListBoxDialogEventModel;
    s3DialogFactory factory(layout, s3DialogFactory::EndModelOnFailure | (modal ? s3DialogFactory::StartModal : 0),
                            parent);
    factory.setWindowFlags(Qt::WindowFlags(0x3000));
    s3EventModel* built = model;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr)
        return nullptr;
    model->initWidgets();
    int row = currentRow;
    // Searches only while row is negative, so the first selected row ends the loop. With
    // currentRow -1 and rows 2 and 4 selected, row becomes 2; with none selected it stays negative
    // and no row is set below.
    for (int i = 0; row < 0 && i < rows.size(); ++i)
        if (rows.at(i).selected)
            row = i;
    if (row >= 0 && row < rows.size())
        model->setCurrentRow(row);
    s3ConnectDialogButtons(frame, model);
    s3ShowDialog(frame, dialogName, placeBeside);
    // Focus is set after s3ShowDialog, on the window already shown.
    if (s3IWidget* list = s3FrameWidgetNamed(frame, QStringLiteral("selection")))
        list->setFocus(Qt::OtherFocusReason);
    return frame;
}

bool s3ListBoxDialogResult(s3DocWindow* window, int& first, QList<int>& rows)
{
    // Both results are reset first, so a window without a list model leaves -1 and an empty list
    // rather than old values.
    first = -1;
    rows.clear();
    auto* model = window != nullptr ? dynamic_cast<s3ListBoxDialogEventModel*>(window->eventModel()) : nullptr;
    return model != nullptr && model->selectedRows(first, rows);
}
