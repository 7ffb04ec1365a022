#pragma once

#include "layout/s3layouttext.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStringList>

// The layout texts of the built-in dialogs. The dialog builders measure texts and
// fetch theme colours; these functions only write what the window is made of.
class s3DialogLayouts
{
public:
    // Result ids of a button set (BU_OK 0 ... BU_CANCEL_OK 6); the first is the
    // default button. Empty for an unknown set.
    static QList<int> buttonIds(int buttonSet);

    // The message box "DialogBox": icon, word-wrapped text of textWidth characters
    // and textLines lines, the set's buttons centred with equal spacing.
    static s3LayoutText messageBox(const QString& title, const QString& text, const QString& iconName,
                                   const QPixmap& icon, int buttonSet, int textWidth, int textLines,
                                   const QColor& dialogColor = QColor(),
                                   const QColor& buttonColor = QColor());

    // The fields of the single-string dialog: prompt and field "Edit1".
    static s3LayoutText readStringFields(const QString& prompt, const QString& initialText, int lines,
                                         int width, int maxChars, bool password, bool readOnly);
    // "s3ReadMultiStringDialog" around any fields text, with OK and Cancel (OK only
    // when read-only) at the right.
    static s3LayoutText readMultiString(const QString& title, const QString& fieldsText, bool readOnly,
                                        const QColor& dialogColor = QColor(),
                                        const QColor& buttonColor = QColor());

    struct ListRow
    {
        QStringList columns;
        bool selected = false;
        bool spanned = false; // the first column spans the row
    };
    // "WaehleListboxDialog": search menu and tool bar, the list "selection".
    static s3LayoutText listBox(const QString& title, const QStringList& headings,
                                const QList<bool>& rightAligned, const QList<ListRow>& rows,
                                bool multiSelection, bool readOnly, int width, int height,
                                const QColor& buttonColor = QColor());

    // "s3CalendarDialog": a place for the calendar, the today button, OK and Cancel.
    static s3LayoutText calendar(const QString& title, const QString& todayText,
                                 const QColor& buttonColor = QColor());

    // "ProgressWin": text, animation and the Cancel button.
    static s3LayoutText progressWindow(const QString& title, const QColor& dialogColor = QColor(),
                                       const QColor& buttonColor = QColor());

private:
    static void writeButtons(s3LayoutText& text, const QList<int>& ids, Qt::Alignment alignment,
                             bool equalSpacing, const QColor& color);
};
