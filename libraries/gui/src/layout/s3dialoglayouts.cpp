/*
 * Composes the built-in dialogs as layout text, statement by statement, without creating a window.
 * The complete dialogs share one skeleton of dialog, central pane and container pane, whose three
 * levels stay open while the content is written and are ended together by closeThree.
 * readStringFields is the exception: it returns a balanced fragment that can be passed to
 * readMultiString as its fields text. Since the text is purely sequential, the order of the calls
 * decides the nesting and the place of every part, and each block opened inside the container has
 * to be ended before the button row follows.
 */
#include "layout/s3dialoglayouts.h"

#include "layout/s3layouttextwriter.h"

#include <core/s3messagedictionary.h>

namespace {
// Opens two of the three levels that closeThree ends; the caller must already have begun the
// dialog, which is the third.
void writeContainerAll(s3LayoutText& text, int columns)
{
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, QStringLiteral("paneContainerAll"), columns, QStringLiteral("FILL_BOTH NOAUTOSCROLL"));
}

// The ends match from the inside out: container pane, central pane, dialog. Every other block must
// have its own end before this runs, otherwise these ends would close the wrong levels.
void closeThree(s3LayoutText& text)
{
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(text);
}
} // namespace

// The order within a set matters, because writeButtons makes the first id the default. Sets 1 and
// 2 hold the same ids and differ only in that, as do 3 and 4, and 5 and 6.
QList<int> s3DialogLayouts::buttonIds(int buttonSet)
{
    switch (buttonSet) {
    case 0: return {1};
    case 1: return {3, 4};
    case 2: return {4, 3};
    case 3: return {3, 4, 2};
    case 4: return {4, 3, 2};
    case 5: return {1, 2};
    case 6: return {2, 1};
    // An empty list tells the caller that the set is unknown; messageBox then falls back to set 0.
    default: return {};
    }
}

void s3DialogLayouts::writeButtons(s3LayoutText& text, const QList<int>& ids, Qt::Alignment alignment,
                                   bool equalSpacing, const QColor& color)
{
    // The button pane takes four slots, with -1 marking an unused one: ids {1, 2} become {1, 2,
    // -1, -1} with a count of 2. Ids after the fourth are dropped here, and the qMin below keeps
    // the count in step.
    int array[4] = {-1, -1, -1, -1};
    for (int i = 0; i < ids.size() && i < 4; ++i)
        array[i] = ids.at(i);
    text.addButtonPane(qMin(4, ids.size()), array, ids.value(0, -1), alignment, equalSpacing, color);
    // Panes bring no margin at the bottom: without this row the buttons would
    // sit on the dialog's lower edge.
    text.add(QStringLiteral("GRIDSPACE VINDENT 8")).endStatement();
}

s3LayoutText s3DialogLayouts::messageBox(const QString& title, const QString& message, const QString& iconName,
                                         const QPixmap& icon, int buttonSet, int textWidth, int textLines,
                                         const QColor& dialogColor, const QColor& buttonColor)
{
    s3LayoutText text;
    // The final false leaves the DIALOG statement open so that the colour can still be added to
    // it; endStatement then closes it.
    text.beginDialog(QStringLiteral("DialogBox"), title, QStringLiteral("GRID_LAYOUT 1 NOMARGINS"), false);
    text.addColor(dialogColor).endStatement();
    // The box is symmetric: the panes give up their right margin, the text
    // keeps as much room on its right as the icon has on its left, and the
    // buttons are centred in the whole width.
    text.beginPane(0, QStringLiteral("paneCentralWidget"), 1, QStringLiteral("FILL_BOTH NOAUTOSCROLL NORIGHTMARGIN"));
    text.beginPane(0, QStringLiteral("paneContainerAll"), 3, QStringLiteral("FILL_BOTH NOAUTOSCROLL NORIGHTMARGIN"));
    // The icon, the text and the grid space after it take the three columns of the container, so
    // adding a cell to this row means changing the column count too.
    text.addImage(iconName, icon);
    text.add(QStringLiteral("MESSAGETEXT"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("messageText"))
        .addQuoted(QStringLiteral("TEXT"), message)
        .add(QStringLiteral(" FILL_BOTH HINDENT 30 VINDENT 15"))
        .addKeywordNumbers(QStringLiteral("DIM"), textWidth, textLines)
        .endStatement();
    text.add(QStringLiteral("GRIDSPACE HINDENT 30")).endStatement();
    text.addNewLine();
    text.add(QStringLiteral("GRIDSPACE VINDENT 10")).endStatement(true);
    QList<int> ids = buttonIds(buttonSet);
    // An unknown set still gets one button with id 1, so the box is never written without a
    // button.
    if (ids.isEmpty())
        ids = buttonIds(0);
    writeButtons(text, ids, Qt::AlignHCenter, true, buttonColor);
    closeThree(text);
    return text;
}

s3LayoutText s3DialogLayouts::readStringFields(const QString& prompt, const QString& initialText, int lines,
                                               int width, int maxChars, bool password, bool readOnly)
{
    // Only a pane is written here, not a dialog. The names "prompt" and "Edit1" are fixed, so code
    // that looks the fields up depends on them.
    s3LayoutText text;
    text.beginPane(0, QStringLiteral("paneFields"), 1, QStringLiteral("FILL_BOTH NOAUTOSCROLL"));
    text.add(QStringLiteral("MESSAGETEXT"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("prompt"))
        .addQuoted(QStringLiteral("TEXT"), prompt)
        .add(QStringLiteral(" FILL_HORIZONTAL"))
        .endStatement();
    text.add(QStringLiteral("EDIT"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("Edit1"))
        .addKeywordNumbers(QStringLiteral("DIM"), width, qMax(1, lines))
        .add(lines <= 1 ? QStringLiteral(" ENLARGE") : QStringLiteral(" MULTI"))
        .addKeywordNumber(QStringLiteral("MAXCHAR"), maxChars)
        .add(QStringLiteral(" FILL_HORIZONTAL VINDENT 5"))
        .addQuoted(QStringLiteral("TEXT"), initialText);
    // PASSWORD and READONLY are keywords of the EDIT statement, so they have to be added before
    // endStatement.
    if (password)
        text.add(QStringLiteral(" PASSWORD"));
    if (readOnly)
        text.add(QStringLiteral(" READONLY"));
    text.endStatement();
    // Ends paneFields, the one level opened here, which leaves the fragment balanced for
    // embedding.
    s3LayoutTextWriter::writeEnd(text);
    return text;
}

s3LayoutText s3DialogLayouts::readMultiString(const QString& title, const QString& fieldsText, bool readOnly,
                                              const QColor& dialogColor, const QColor& buttonColor)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("s3ReadMultiStringDialog"), title, QStringLiteral("GRID_LAYOUT 1 NOMARGINS"),
                     false);
    text.addColor(dialogColor).endStatement();
    writeContainerAll(text, 1);
    // The fields text goes in as it is, without quoting. It must consist of finished statements
    // with every pane ended, or the ends written by closeThree would no longer match.
    text.add(fieldsText);
    text.addNewLine();
    // A read-only dialog has nothing to cancel, so it gets id 1 alone; in both cases id 1 is the
    // default.
    writeButtons(text, readOnly ? QList<int>{1} : QList<int>{1, 2}, Qt::AlignRight, false, buttonColor);
    closeThree(text);
    return text;
}

s3LayoutText s3DialogLayouts::listBox(const QString& title, const QStringList& headings,
                                      const QList<bool>& rightAligned, const QList<ListRow>& rows,
                                      bool multiSelection, bool readOnly, int width, int height,
                                      const QColor& buttonColor)
{
    struct MenuEntry
    {
        const char* name;
        QString text;
        const char* shortcut;
        bool multiOnly;
    };
    // The table is built on every call, so message 7946 is looked up each time. The names of the
    // search, next and previous entries return in the tool bar below, so renaming one here means
    // renaming it there too.
    const MenuEntry entries[] = {
        {"FindListBoxItemSearchPattern", QStringLiteral("Suchen..."), "CTRL+F", false},
        {"FindListBoxItemNext", QStringLiteral("Weitersuchen"), "F3", false},
        {"FindListBoxItemPrev", QStringLiteral("Rückwärts suchen"), "SHIFT+F3", false},
        {"FindListBoxItemTop", QStringLiteral("Zum Anfang"), "CTRL+HOME", false},
        {"FindListBoxItemBottom", QStringLiteral("Zum Ende"), "CTRL+END", false},
        {"FindListBoxSelectedItemNext", QStringLiteral("Nächste Auswahl"), "CTRL+DOWN", true},
        {"FindListBoxSelectedItemPrev", QStringLiteral("Vorherige Auswahl"), "CTRL+UP", true},
        {"ToggleListBoxItemSelection", s3GetMessageText(7946), "F9", true},
    };

    s3LayoutText text;
    text.beginDialog(QStringLiteral("WaehleListboxDialog"), title, QStringLiteral("GRID_LAYOUT 1 NOMARGINS"));
    // The menu "TOP" stays open and the search menu is nested in it, which is why two ends follow
    // the entries.
    text.add(QStringLiteral("MENU")).addQuoted(QStringLiteral("NAME"), QStringLiteral("TOP")).endStatement();
    text.add(QStringLiteral("MENU"))
        .addQuoted(QStringLiteral("TEXT"), QStringLiteral("&Suchen"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("menuFindListBox"))
        .endStatement();
    for (const MenuEntry& e : entries) {
        // The last three entries deal with selected items and make sense only with multiple
        // selection; a single-selection list gets the other five.
        if (e.multiOnly && !multiSelection)
            continue;
        text.add(QStringLiteral("ITEM"))
            .addQuoted(QStringLiteral("NAME"), QLatin1String(e.name))
            .addQuoted(QStringLiteral("TEXT"), e.text)
            .addQuoted(QStringLiteral("SHORTCUT"), QLatin1String(e.shortcut))
            .endStatement();
    }
    s3LayoutTextWriter::writeEnd(text);
    s3LayoutTextWriter::writeEnd(text);
    text.add(QStringLiteral("TOOLBAR FILL_HORIZONTAL HINDENT NONE")).endStatement();
    text.add(QStringLiteral("EDIT"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("FindListBoxItemSearchPattern"))
        .addKeywordNumbers(QStringLiteral("DIM"), 20, 1)
        .addQuoted(QStringLiteral("CONTEXTTYPE"), QStringLiteral("NONE"))
        .endStatement();
    text.add(QStringLiteral("TOOLBUTTON"))
        .addQuoted(QStringLiteral("RESOURCE"), QStringLiteral("toolbar:up"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("FindListBoxItemPrev"))
        .add(QStringLiteral(" ICONONLY"))
        .endStatement();
    text.add(QStringLiteral("TOOLBUTTON"))
        .addQuoted(QStringLiteral("RESOURCE"), QStringLiteral("toolbar:down"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("FindListBoxItemNext"))
        .add(QStringLiteral(" ICONONLY"))
        .endStatement();
    // Ends the tool bar, so that the container becomes its sibling within the dialog and not its
    // content.
    s3LayoutTextWriter::writeEnd(text);
    writeContainerAll(text, 1);
    // The list is a block: its statement is followed by the columns, then the rows, and the
    // writeEnd after the rows closes it.
    text.add(QStringLiteral("LISTBOX"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("selection"))
        .addKeywordNumbers(QStringLiteral("DIM"), width, height)
        .add(QStringLiteral(" FILL_BOTH"));
    if (multiSelection)
        text.add(QStringLiteral(" MULTISELECT"));
    if (readOnly)
        text.add(QStringLiteral(" READONLY"));
    text.endStatement();
    for (int i = 0; i < headings.size(); ++i) {
        text.add(QStringLiteral("COLUMN")).addQuoted(QStringLiteral("TEXT"), headings.at(i));
        // value() returns false past the end of the list, so rightAligned may be shorter than
        // headings: with three headings and {false, true} only the second column gets RIGHT.
        if (rightAligned.value(i))
            text.add(QStringLiteral(" RIGHT"));
        text.endStatement();
    }
    for (const ListRow& row : rows) {
        // A row's cells travel in one TEXT, separated by line feeds: {"A", "B"} becomes "A\nB". A
        // cell must therefore hold no line feed of its own, or it would read as two columns.
        text.add(QStringLiteral("ITEM")).addQuoted(QStringLiteral("TEXT"), row.columns.join(QLatin1Char('\n')));
        if (row.selected)
            text.add(QStringLiteral(" SELECTED"));
        if (row.spanned)
            text.add(QStringLiteral(" HSPAN END"));
        text.endStatement();
    }
    s3LayoutTextWriter::writeEnd(text);
    text.addNewLine();
    writeButtons(text, readOnly ? QList<int>{1} : QList<int>{1, 2}, Qt::AlignRight, false, buttonColor);
    closeThree(text);
    return text;
}

s3LayoutText s3DialogLayouts::calendar(const QString& title, const QString& todayText, const QColor& buttonColor)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("s3CalendarDialog"), title, QStringLiteral("GRID_LAYOUT 1 NOMARGINS"));
    writeContainerAll(text, 1);
    // The pane is ended at once and stays empty in the text; its name is the handle for putting
    // the calendar into it later.
    text.add(QStringLiteral("PANE"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("placeHolderPane"))
        .add(QStringLiteral(" GRID_LAYOUT 1 FILL_BOTH"))
        .endStatement();
    s3LayoutTextWriter::writeEnd(text);
    text.add(QStringLiteral("BUTTON NOIMAGE"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("buttonToday"))
        .addQuoted(QStringLiteral("TEXT"), todayText)
        .add(QStringLiteral(" HCENTER"))
        .endStatement(true);
    writeButtons(text, {1, 2}, Qt::AlignRight, false, buttonColor);
    closeThree(text);
    return text;
}

s3LayoutText s3DialogLayouts::progressWindow(const QString& title, const QColor& dialogColor,
                                             const QColor& buttonColor)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("ProgressWin"), title, QStringLiteral("GRID_LAYOUT 1 NOMARGINS"), false);
    text.addColor(dialogColor).endStatement();
    s3LayoutTextWriter::writeCentralPane(text);
    // The false keeps the PANE statement open for the extra keywords added next, which this dialog
    // needs besides the usual fill.
    text.beginPane(0, QStringLiteral("paneContainerAll"), 3, QStringLiteral("FILL_BOTH"), false)
        .add(QStringLiteral(" NOMARGINS NOVERTSPACING NOAUTOSCROLL"))
        .endStatement();
    // Equal grid spaces on both sides of the text fill the outer two of the three columns and keep
    // it in the middle.
    text.add(QStringLiteral("GRIDSPACE HINDENT NORMAL")).endStatement();
    // No TEXT is written, so the field starts without content and is reached by its name.
    text.add(QStringLiteral("MESSAGETEXT HCENTER HINDENT NONE VINDENT 7 FILL_BOTH"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("progressText"))
        .endStatement();
    text.add(QStringLiteral("GRIDSPACE HINDENT NORMAL")).endStatement();
    // HSPAN END lets the animation run across the columns up to the end of the row, so it is
    // centred in the whole width and not in one column.
    text.add(QStringLiteral("IMAGE_ANIMATED HCENTER HSPAN END HINDENT NONE VINDENT 7 FILL_HORIZONTAL"))
        .addQuoted(QStringLiteral("TEXT"), QStringLiteral(":/images/vozu-loader.gif"))
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("progressIcon"))
        .endStatement();
    text.add(QStringLiteral("GRIDSPACE VINDENT 7")).endStatement();
    text.addNewLine();
    // The single button has id 2, the Cancel id of the other dialogs. The count of 1 passed below
    // must match the slots in use. This path bypasses writeButtons, so the bottom row has to be
    // written here as well.
    const int cancel[4] = {2, -1, -1, -1};
    text.addButtonPane(1, cancel, buttonColor);
    // The same margin below the button as the other built-in dialogs keep.
    text.add(QStringLiteral("GRIDSPACE VINDENT 8")).endStatement();
    closeThree(text);
    return text;
}
