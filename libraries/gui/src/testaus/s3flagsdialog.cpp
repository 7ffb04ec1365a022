/*
 * Shows the test flags as a marked list and turns the marks back into the active set.
 * s3OpenFlagsDialog builds one row per flag text, and s3ApplyFlagsDialog later reads the marked
 * rows from the finished frame. Both count on row i standing for flag i + 1, so the rows must keep
 * the order of the texts.
 */
#include "testaus/s3flagsdialog.h"

#include "dialog/s3listboxdialog.h"
#include "testaus/s3testflagtexts.h"

#include <core/s3testflagset.h>

#include <QRegularExpression>

bool s3OpenFlagsDialog(s3EventModel* parent)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\n]+"));
    QList<s3ListBoxDialogRow> rows;
    rows.reserve(s3TestFlagTextCount);
    for (int i = 0; i < s3TestFlagTextCount; ++i) {
        const QString text = s3TestFlagText(i);
        // Splits at the first run of blanks: "12  Trace" gives "12" and "Trace", while a text
        // without blanks is all number.
        const int end = text.indexOf(blanks);
        const QString number = end < 0 ? text : text.left(end);
        const QString meaning = end < 0 ? QString() : text.mid(end).remove(QRegularExpression(QStringLiteral("^[ \\t\\n]+")));
        rows.append({{number, meaning}, glob::testFlags()->contains(i + 1), false});
    }
    // Modal over the console, whose end of the dialog takes the marks over.
    return s3ListBoxDialog(parent, s3Literal("s3FlagsDialog"), s3Literal("Flags"),
                           QStringList{QStringLiteral("Flag"), QStringLiteral("Bedeutung")}, QStringList{QStringLiteral("+"), QStringLiteral("-")}, rows, true,
                           false, 99, true, nullptr) != nullptr;
}

bool s3ApplyFlagsDialog(s3DocWindow* frame)
{
    int first = -1;
    QList<int> selected;
    if (frame == nullptr || !s3ListBoxDialogResult(frame, first, selected))
        return false;
    // Clearing first drops the flags whose rows are no longer marked.
    glob::testFlags()->clear();
    for (int row : selected)
        if (row >= 0 && row < s3TestFlagTextCount)
            glob::testFlags()->insert(row + 1);
    return true;
}
