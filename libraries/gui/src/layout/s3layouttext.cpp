/*
 * Builds layout text by appending fragments and returns the object from the adding methods, so
 * calls can be chained. Values pass through quoted(), which escapes them so that the scanner reads
 * back the same text. A statement stays open for more attributes until its ";" is written, by
 * endStatement() or an end flag. On top of these pieces stand the image and button rows of message
 * boxes, where each pane that is begun also needs its end.
 */
#include "layout/s3layouttext.h"

#include "layout/s3layouttextwriter.h"

#include <core/s3messagedictionary.h>

#include <QPixmap>

s3LayoutText& s3LayoutText::add(const QString& text)
{
    append(text);
    return *this;
}

// Backslashes are doubled first; done second, that step would also double the one put before "${".
// So a\b becomes a\\b and ${1} becomes \${1}. A value containing a quote gets the \" delimiter,
// inside which plain quotes are text, and a backslash before a quote is already doubled and cannot
// form the end mark.
QString s3LayoutText::quoted(const QString& value)
{
    QString body = value;
    body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    body.replace(QLatin1String("${"), QLatin1String("\\${"));
    const QString delimiter = value.contains(QLatin1Char('"')) ? QStringLiteral("\\\"") : QStringLiteral("\"");
    return delimiter + body + delimiter;
}

s3LayoutText& s3LayoutText::addQuoted(const QString& keyword, const QString& value)
{
    append(QLatin1Char(' '));
    append(keyword);
    append(QLatin1Char(' '));
    append(quoted(value));
    return *this;
}

s3LayoutText& s3LayoutText::addKeywordNumber(const QString& keyword, int n)
{
    append(QStringLiteral(" %1 %2").arg(keyword).arg(n));
    return *this;
}

s3LayoutText& s3LayoutText::addKeywordNumbers(const QString& keyword, int n1, int n2)
{
    addKeywordNumber(keyword, n1);
    append(QStringLiteral(" %1").arg(n2));
    return *this;
}

// An invalid color writes nothing, so the statement simply has no COLOR attribute.
s3LayoutText& s3LayoutText::addColor(const QColor& color)
{
    if (color.isValid())
        append(QStringLiteral(" COLOR %1 %2 %3").arg(color.red()).arg(color.green()).arg(color.blue()));
    return *this;
}

s3LayoutText& s3LayoutText::endStatement(bool withNewLine)
{
    append(QStringLiteral(";\n"));
    if (withNewLine)
        addNewLine();
    return *this;
}

s3LayoutText& s3LayoutText::addNewLine()
{
    append(QStringLiteral("NEWLINE;\n"));
    return *this;
}

// The grid text goes in unquoted and must already be valid attributes. Without the end flag the
// statement stays open.
s3LayoutText& s3LayoutText::beginDialog(const QString& name, const QString& title, const QString& gridText,
                                        bool end)
{
    addQuoted(QStringLiteral("DIALOG NAME"), name);
    addQuoted(QStringLiteral("TEXT"), title.trimmed());
    append(QLatin1Char(' '));
    append(gridText);
    if (end)
        append(QStringLiteral(";\n"));
    return *this;
}

// With id 0, name p, 2 columns, no options and the end flag this writes PANE ID 0 NAME "p"
// GRID_LAYOUT 2; and a line feed. A column count of 0 or less leaves GRID_LAYOUT out.
s3LayoutText& s3LayoutText::beginPane(int id, const QString& name, int columns, const QString& options, bool end)
{
    append(QStringLiteral("PANE"));
    addKeywordNumber(QStringLiteral("ID"), id);
    addQuoted(QStringLiteral("NAME"), name);
    if (columns > 0)
        addKeywordNumber(QStringLiteral("GRID_LAYOUT"), columns);
    if (!options.isEmpty()) {
        append(QLatin1Char(' '));
        append(options);
    }
    if (end)
        append(QStringLiteral(";\n"));
    return *this;
}

int s3LayoutText::imageHIndent(const QPixmap& pixmap)
{
    Q_UNUSED(pixmap);
    return 30;
}

int s3LayoutText::imageVIndent(const QPixmap& pixmap)
{
    // A null pixmap counts with the standard icon size. A height of 32 gives 15, a height of 48
    // gives 10.
    const int height = pixmap.isNull() ? kMessageBoxIconSize : pixmap.height();
    return height < 33 ? 15 : 10;
}

s3LayoutText& s3LayoutText::addImage(const QString& name, const QPixmap& pixmap)
{
    append(QStringLiteral("IMAGE VALIGN TOP TRANSPARENTCOLOR"));
    addKeywordNumber(QStringLiteral("HINDENT"), imageHIndent(pixmap));
    addKeywordNumber(QStringLiteral("VINDENT"), imageVIndent(pixmap));
    addQuoted(QStringLiteral("NAME"), name);
    addQuoted(QStringLiteral("TEXT"), name);
    return endStatement();
}

// Ids run from 1 to 7 and index the table from 0, so 3 gives "ID_YES"; any other id gives an empty
// string. The order must match the cases of buttonText().
QString s3LayoutText::buttonName(int id)
{
    static const char* const names[] = {"ID_OK", "ID_CANCEL", "ID_YES", "ID_NO", "ID_RETRY", "ID_IGNORE", "ID_ABORT"};
    return id >= 1 && id <= 7 ? QString::fromLatin1(names[id - 1]) : QString();
}

QString s3LayoutText::buttonText(int id)
{
    // Every text in the session's language; the fallbacks serve a dictionary
    // of an older installation that lacks the button texts.
    switch (id) {
    case 1:
        return QStringLiteral("OK");
    case 2:
        return s3GetMessageText(4581);
    case 3:
        return s3GetMessageTextOr(10540, s3Literal("&Ja"), s3Literal("&Yes"));
    case 4:
        return s3GetMessageTextOr(10541, s3Literal("&Nein"), s3Literal("&No"));
    case 5:
        return s3GetMessageTextOr(10542, s3Literal("&Wiederholen"), s3Literal("&Retry"));
    case 6:
        return s3GetMessageTextOr(10543, s3Literal("&Ignorieren"), s3Literal("&Ignore"));
    case 7:
        return s3GetMessageTextOr(10544, s3Literal("Ab&brechen"), s3Literal("&Abort"));
    default:
        return QString();
    }
}

// Nests two panes: an outer one with a single column that takes width and background, and an inner
// one whose single row holds the buttons and the stretching spaces.
s3LayoutText& s3LayoutText::addButtonPane(int count, const int ids[4], int selectedId, Qt::Alignment hAlignment,
                                          bool equalSpacing, const QColor& background)
{
    QList<int> buttons;
    // At most the four array elements are read, and ids outside 1 to 7 are dropped. Everything
    // below therefore counts the collected buttons, not the count passed in.
    for (int i = 0; i < qBound(0, count, 4); ++i) {
        if (ids[i] >= 1 && ids[i] <= 7)
            buttons.append(ids[i]);
    }
    // Evenly spaced buttons are centred: the panes keep no margin on one side only.
    QString outer = QStringLiteral("HSPAN END FILL_HORIZONTAL NOAUTOSCROLL");
    if (equalSpacing)
        outer += QStringLiteral(" NORIGHTMARGIN");
    if (background.isValid()) {
        outer += QStringLiteral(" VINDENT 5");
        outer += QStringLiteral(" COLOR %1 %2 %3").arg(background.red()).arg(background.green()).arg(background.blue());
    }
    beginPane(0, QStringLiteral("buttonPane"), 1, outer);

    // The pane takes the whole width and stretching spaces push the buttons
    // where they belong: a pane of buttons alone has no column that grows.
    const bool spaceBefore = !equalSpacing && (hAlignment & (Qt::AlignHCenter | Qt::AlignRight));
    const bool spaceAfter = !equalSpacing && (hAlignment & Qt::AlignHCenter);
    // Must equal the number of GRIDSPACE and BUTTON statements written below. Three evenly spaced
    // buttons need 7 columns, a space before each and one at the end; two buttons need 4 when
    // centred, 3 when right-aligned and 2 otherwise.
    const int columns =
        equalSpacing ? 2 * buttons.size() + 1 : buttons.size() + int(spaceBefore) + int(spaceAfter);
    beginPane(0, QStringLiteral("paneButtons"), columns,
              QStringLiteral("NOAUTOSCROLL FILL_HORIZONTAL") + (equalSpacing ? QStringLiteral(" NORIGHTMARGIN") : QString()));
    if (spaceBefore)
        add(QStringLiteral("GRIDSPACE FILL_HORIZONTAL;\n"));
    for (int id : buttons) {
        if (equalSpacing)
            add(QStringLiteral("GRIDSPACE FILL_HORIZONTAL;\n"));
        add(QStringLiteral("BUTTON NOIMAGE"));
        addKeywordNumber(QStringLiteral("ID"), id);
        addQuoted(QStringLiteral("NAME"), buttonName(id));
        addQuoted(QStringLiteral("TEXT"), buttonText(id));
        addKeywordNumbers(QStringLiteral("DIM"), 10, 1);
        // Only the spaces part evenly spaced buttons: no indent of their own.
        if (equalSpacing)
            add(QStringLiteral(" HINDENT NONE"));
        // A selectedId that matches no button, such as -1, marks none.
        if (id == selectedId)
            add(QStringLiteral(" SELECTED"));
        endStatement();
    }
    if (equalSpacing || spaceAfter)
        add(QStringLiteral("GRIDSPACE FILL_HORIZONTAL;\n"));
    // The first end closes the inner pane, the second the outer one.
    s3LayoutTextWriter::writeEnd(*this);
    s3LayoutTextWriter::writeEnd(*this);
    return addNewLine();
}

s3LayoutText& s3LayoutText::addButtonPane(int count, const int ids[4], const QColor& background)
{
    // Selects the first button; with a count of 0 the array is not read. The alignment has no
    // effect here, because equal spacing switches off the outer spaces that depend on it.
    return addButtonPane(count, ids, count > 0 ? ids[0] : -1, Qt::AlignHCenter, true, background);
}
