/*
 * Checks the layout text builder, the writer helpers and the built-in dialog texts, both as exact
 * strings and by reading them back. A screen is built by a chain of appending calls in which each
 * opened dialog, pane, menu or tool bar must be closed by an END, in nesting order. The finished
 * text then goes through maskParser or parseLayoutDump, and the tests look at the element tree or
 * its dump with grid positions. Exact comparisons catch changes in spacing and word order, while
 * the parsed trees catch a missing END or a cell in the wrong row.
 */
#include "layout_support.h"

#include "layout/s3dialoglayouts.h"
#include "layout/s3layouttext.h"
#include "layout/s3layouttextwriter.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QPixmap>

// add writes its text as it stands, while addQuoted, addColor and the addKeyword calls put a space
// in front, so they can be chained after a keyword. A value with a quote in it is written between
// \" marks and keeps its inner quotes bare; backslashes are doubled in both forms. A $ is escaped
// where it starts a ${1} reference, but $x stays as it is.
TEST(s3LayoutTextTest, OperationsAppendExactlyTheirText)
{
    struct Case
    {
        // Built on a fresh object, so the expected text shows exactly what the calls append,
        // leading space and line end included. An invalid QColor appends nothing, and a pane with
        // 0 columns gets no GRID_LAYOUT.
        s3LayoutText text;
        const char* expected;
    } cases[] = {
        {s3LayoutText().add("GRIDSPACE"), "GRIDSPACE"},
        {s3LayoutText().addQuoted("NAME", "a b"), " NAME \"a b\""},
        {s3LayoutText().addQuoted("TEXT", "C:\\tmp\\"), " TEXT \"C:\\\\tmp\\\\\""},
        {s3LayoutText().addQuoted("HELP", "Das \"Flag\" \\ an"), " HELP \\\"Das \"Flag\" \\\\ an\\\""},
        {s3LayoutText().addQuoted("TEXT", "${1} und $x"), " TEXT \"\\${1} und $x\""},
        {s3LayoutText().addKeywordNumber("ID", -1), " ID -1"},
        {s3LayoutText().addKeywordNumbers("DIM", 10, 1), " DIM 10 1"},
        {s3LayoutText().addColor(QColor(1, 2, 3)), " COLOR 1 2 3"},
        {s3LayoutText().addColor(QColor()), ""},
        {s3LayoutText().endStatement(), ";\n"},
        {s3LayoutText().endStatement(true), ";\nNEWLINE;\n"},
        {s3LayoutText().addNewLine(), "NEWLINE;\n"},
        {s3LayoutText().beginDialog("IconBox", "  Standard-Icons ", "GRID_LAYOUT 1"),
         " DIALOG NAME \"IconBox\" TEXT \"Standard-Icons\" GRID_LAYOUT 1;\n"},
        {s3LayoutText().beginDialog("d", "t", "GRID_LAYOUT 1 NOMARGINS", false), " DIALOG NAME \"d\" TEXT \"t\" GRID_LAYOUT 1 NOMARGINS"},
        {s3LayoutText().beginPane(0, "paneContainerAll", 2, "FILL_BOTH"),
         "PANE ID 0 NAME \"paneContainerAll\" GRID_LAYOUT 2 FILL_BOTH;\n"},
        {s3LayoutText().beginPane(3, "", 0, "", false), "PANE ID 3 NAME \"\""},
        {s3LayoutText().addImage("IDI_ERROR", QPixmap(16, 16)),
         "IMAGE VALIGN TOP TRANSPARENTCOLOR HINDENT 30 VINDENT 15 NAME \"IDI_ERROR\" TEXT \"IDI_ERROR\";\n"},
        {s3LayoutText().addImage("big", QPixmap(48, 48)),
         "IMAGE VALIGN TOP TRANSPARENTCOLOR HINDENT 30 VINDENT 10 NAME \"big\" TEXT \"big\";\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));

    s3LayoutText text;
    s3LayoutTextWriter::writeCentralPane(text);
    // With false the statement stays open, so that a caller can append more attributes.
    s3LayoutTextWriter::writeCentralPane(text, false, 7);
    s3LayoutTextWriter::writeEnd(text);
    // The second pane runs straight into END because writeEnd adds no separator: after passing
    // false, a caller has to call endStatement before anything else is written.
    EXPECT_EQ(text, "PANE ID 0 NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                    "PANE ID 7 NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLLEND\n");
    // A null pixmap gets the same indent as the 16-pixel icon above, while the 48-pixel one gets
    // 10.
    EXPECT_EQ(s3LayoutText::imageVIndent(QPixmap()), 15);
}

// The call opens two nested panes and closes both itself, then adds a NEWLINE, so callers must not
// write ENDs for it. The inner pane has one grid column per cell: the centred single button has a
// space on either side, 1 + 1 + 1 = 3, and the two right-aligned buttons have one space in front,
// 1 + 2 = 3.
TEST(s3LayoutTextTest, ButtonPaneIsSpacedAlignedAndColouredAsAsked)
{
    // Button ids in display order; unused places hold -1, and the count passed along matches the
    // ids before them.
    const int ok[4] = {1, -1, -1, -1};
    EXPECT_EQ(s3LayoutText().addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor()),
              "PANE ID 0 NAME \"buttonPane\" GRID_LAYOUT 1 HSPAN END FILL_HORIZONTAL NOAUTOSCROLL NORIGHTMARGIN;\n"
              "PANE ID 0 NAME \"paneButtons\" GRID_LAYOUT 3 NOAUTOSCROLL FILL_HORIZONTAL NORIGHTMARGIN;\n"
              "GRIDSPACE FILL_HORIZONTAL;\n"
              "BUTTON NOIMAGE ID 1 NAME \"ID_OK\" TEXT \"OK\" DIM 10 1 HINDENT NONE SELECTED;\n"
              "GRIDSPACE FILL_HORIZONTAL;\n"
              "END\nEND\nNEWLINE;\n");
    const int yesNo[4] = {3, 4, -1, -1};
    // The third argument names the preselected button by id, not by index: 4 puts SELECTED on
    // ID_NO, the second button. The valid colour adds COLOR to the outer pane, which the invalid
    // one above does not.
    EXPECT_EQ(s3LayoutText().addButtonPane(2, yesNo, 4, Qt::AlignRight, false, QColor(200, 201, 202)),
              "PANE ID 0 NAME \"buttonPane\" GRID_LAYOUT 1 HSPAN END FILL_HORIZONTAL NOAUTOSCROLL VINDENT 5 "
              "COLOR 200 201 202;\n"
              "PANE ID 0 NAME \"paneButtons\" GRID_LAYOUT 3 NOAUTOSCROLL FILL_HORIZONTAL;\n"
              "GRIDSPACE FILL_HORIZONTAL;\n"
              "BUTTON NOIMAGE ID 3 NAME \"ID_YES\" TEXT \"&Ja\" DIM 10 1;\n"
              "BUTTON NOIMAGE ID 4 NAME \"ID_NO\" TEXT \"&Nein\" DIM 10 1 SELECTED;\n"
              "END\nEND\nNEWLINE;\n");
}

// The standard-icons screen of the test console, written call by call, gives the
// text that screen is known by and reads back into its window.
TEST(s3LayoutTextTest, StandardIconsScreenTextIsExactAndParses)
{
    s3LayoutText text;
    // The dialog and the two panes after it stay open until the three ENDs at the bottom.
    text.beginDialog("IconBox", "Standard-Icons", "GRID_LAYOUT 1");
    s3LayoutTextWriter::writeCentralPane(text);
    // Leaving the statement open and ending it by hand gives the same text as the default.
    text.beginPane(0, "paneContainerAll", 2, "FILL_BOTH", false).endStatement();
    for (const char* name : {"IDI_ERROR", "IDI_WARNING"}) {
        // QPixmap needs a QGuiApplication, so one must exist before this test runs.
        const QPixmap icon(32, 32);
        text.addImage(name, icon);
        // The label repeats the image's indents, which keeps the two cells of a row level with
        // each other.
        text.add("STATIC")
            .addKeywordNumber("HINDENT", s3LayoutText::imageHIndent(icon))
            .addKeywordNumber("VINDENT", s3LayoutText::imageVIndent(icon))
            .addQuoted("NAME", name)
            .addQuoted("TEXT", name)
            .endStatement();
        text.addNewLine();
    }
    // The loop has already moved on to row 2, so this second NEWLINE leaves that row empty and the
    // GRIDSPACE lands in row 3.
    text.addNewLine();
    // Passing true adds a NEWLINE, which puts the button pane in row 4 instead of next to the
    // space.
    text.add("GRIDSPACE VINDENT 15").endStatement(true);
    const int ok[4] = {1, -1, -1, -1};
    text.addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor());
    // Closes paneContainerAll, paneCentralWidget and the dialog; addButtonPane has closed its own
    // panes.
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(text);

    EXPECT_EQ(text, " DIALOG NAME \"IconBox\" TEXT \"Standard-Icons\" GRID_LAYOUT 1;\n"
                    "PANE ID 0 NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                    "PANE ID 0 NAME \"paneContainerAll\" GRID_LAYOUT 2 FILL_BOTH;\n"
                    "IMAGE VALIGN TOP TRANSPARENTCOLOR HINDENT 30 VINDENT 15 NAME \"IDI_ERROR\" TEXT \"IDI_ERROR\";\n"
                    "STATIC HINDENT 30 VINDENT 15 NAME \"IDI_ERROR\" TEXT \"IDI_ERROR\";\n"
                    "NEWLINE;\n"
                    "IMAGE VALIGN TOP TRANSPARENTCOLOR HINDENT 30 VINDENT 15 NAME \"IDI_WARNING\" TEXT \"IDI_WARNING\";\n"
                    "STATIC HINDENT 30 VINDENT 15 NAME \"IDI_WARNING\" TEXT \"IDI_WARNING\";\n"
                    "NEWLINE;\n"
                    "NEWLINE;\n"
                    "GRIDSPACE VINDENT 15;\n"
                    "NEWLINE;\n"
                    "PANE ID 0 NAME \"buttonPane\" GRID_LAYOUT 1 HSPAN END FILL_HORIZONTAL NOAUTOSCROLL NORIGHTMARGIN;\n"
                    "PANE ID 0 NAME \"paneButtons\" GRID_LAYOUT 3 NOAUTOSCROLL FILL_HORIZONTAL NORIGHTMARGIN;\n"
                    "GRIDSPACE FILL_HORIZONTAL;\n"
                    "BUTTON NOIMAGE ID 1 NAME \"ID_OK\" TEXT \"OK\" DIM 10 1 HINDENT NONE SELECTED;\n"
                    "GRIDSPACE FILL_HORIZONTAL;\n"
                    "END\nEND\nNEWLINE;\n"
                    "END\nEND\nEND\n");
    // The dump indents by two spaces per level and gives row,column after the @, with +n for a
    // span of several columns. HSPAN END from column 0 of a two-column grid makes the button pane
    // @4,0+2. A NEWLINE leaves no line of its own and shows just in the row numbers.
    EXPECT_EQ(parseLayoutDump(text), "FrameDialog \"IconBox\"\n"
                                     "  Pane \"paneCentralWidget\" @0,0\n"
                                     "    Pane \"paneContainerAll\" @0,0\n"
                                     "      Image \"IDI_ERROR\" @0,0\n"
                                     "      Static \"IDI_ERROR\" @0,1\n"
                                     "      Image \"IDI_WARNING\" @1,0\n"
                                     "      Static \"IDI_WARNING\" @1,1\n"
                                     "      GridSpace @3,0\n"
                                     "      Pane \"buttonPane\" @4,0+2\n"
                                     "        Pane \"paneButtons\" @0,0\n"
                                     "          GridSpace @0,0\n"
                                     "          Button \"ID_OK\" @0,1\n"
                                     "          GridSpace @0,2\n");
}

// Every built-in dialog text reads back into the window it describes.
TEST(s3DialogLayoutsTest, BuiltInDialogTextsParseIntoTheirWindows)
{
    // The default text contains quotes on purpose, so it has to take the \" form inside a
    // statement that goes on with PASSWORD.
    const QString fields = s3DialogLayouts::readStringFields("Name:", "Vorgabe \"x\"", 1, 30, 80, true, false);
    // The exact text is checked before use, because the "read string" case below embeds it as a
    // complete pane with its own END.
    EXPECT_EQ(fields, "PANE ID 0 NAME \"paneFields\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                      "MESSAGETEXT NAME \"prompt\" TEXT \"Name:\" FILL_HORIZONTAL;\n"
                      "EDIT NAME \"Edit1\" DIM 30 1 ENLARGE MAXCHAR 80 FILL_HORIZONTAL VINDENT 5 TEXT "
                      "\\\"Vorgabe \"x\"\\\" PASSWORD;\n"
                      "END\n");
    // The two rows have opposite flags, but the dump prints a bare ListItem for each, so the list
    // box case checks the nesting and the number of rows, not the cells or flags.
    s3DialogLayouts::ListRow first{{"a", "1"}, true, false};
    s3DialogLayouts::ListRow second{{"b", "2"}, false, true};
    // Three centred buttons in the message box are parted by spaces, 2 * 3 + 1 = 7 cells, while
    // the right-aligned pairs take 1 + 2 = 3. Menus and tool bars have no grid position and use up
    // no cell, so the central pane of the list box is still @0,0.
    struct Case
    {
        // Names the case in failure messages.
        const char* name;
        // Built while the table is set up, so the texts exist before the first one is parsed.
        QString text;
        // Structure, names and grid places; attributes such as colours, texts and sizes do not
        // appear in the dump.
        const char* expected;
    } cases[] = {
        {"message box",
         s3DialogLayouts::messageBox("Frage", "Weiter?", "IDI_QUESTION", QPixmap(), 3, 20, 2, QColor(1, 1, 1),
                                     QColor(2, 2, 2)),
         "FrameDialog \"DialogBox\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      Image \"IDI_QUESTION\" @0,0\n"
         "      MessageText \"messageText\" @0,1\n"
         "      GridSpace @0,2\n"
         "      GridSpace @1,0\n"
         "      Pane \"buttonPane\" @2,0+3\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_YES\" @0,1\n"
         "          GridSpace @0,2\n"
         "          Button \"ID_NO\" @0,3\n"
         "          GridSpace @0,4\n"
         "          Button \"ID_CANCEL\" @0,5\n"
         "          GridSpace @0,6\n"
         "      GridSpace @3,0\n"},
        {"read string", s3DialogLayouts::readMultiString("Eingabe", fields, false),
         "FrameDialog \"s3ReadMultiStringDialog\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      Pane \"paneFields\" @0,0\n"
         "        MessageText \"prompt\" @0,0\n"
         "        Edit \"Edit1\" @1,0\n"
         "      Pane \"buttonPane\" @1,0\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_OK\" @0,1\n"
         "          Button \"ID_CANCEL\" @0,2\n"
         "      GridSpace @2,0\n"},
        {"list box",
         s3DialogLayouts::listBox("Auswahl", {"Name", "Betrag"}, {false, true}, {first, second}, true, false, 20, 2),
         "FrameDialog \"WaehleListboxDialog\"\n"
         "  Menu \"TOP\"\n"
         "    Menu \"menuFindListBox\"\n"
         "      MenuItem \"FindListBoxItemSearchPattern\"\n"
         "      MenuItem \"FindListBoxItemNext\"\n"
         "      MenuItem \"FindListBoxItemPrev\"\n"
         "      MenuItem \"FindListBoxItemTop\"\n"
         "      MenuItem \"FindListBoxItemBottom\"\n"
         "      MenuItem \"FindListBoxSelectedItemNext\"\n"
         "      MenuItem \"FindListBoxSelectedItemPrev\"\n"
         "      MenuItem \"ToggleListBoxItemSelection\"\n"
         "  ToolBar\n"
         "    Edit \"FindListBoxItemSearchPattern\"\n"
         "    ToolButton \"FindListBoxItemPrev\"\n"
         "    ToolButton \"FindListBoxItemNext\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      ListBox \"selection\" @0,0\n"
         "        ListColumn\n"
         "        ListColumn\n"
         "        ListItem\n"
         "        ListItem\n"
         "      Pane \"buttonPane\" @1,0\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_OK\" @0,1\n"
         "          Button \"ID_CANCEL\" @0,2\n"
         "      GridSpace @2,0\n"},
        {"calendar", s3DialogLayouts::calendar("Datum", "Heute: 14.12.2026"),
         "FrameDialog \"s3CalendarDialog\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      Pane \"placeHolderPane\" @0,0\n"
         "      Button \"buttonToday\" @1,0\n"
         "      Pane \"buttonPane\" @2,0\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_OK\" @0,1\n"
         "          Button \"ID_CANCEL\" @0,2\n"
         "      GridSpace @3,0\n"},
        {"progress", s3DialogLayouts::progressWindow("Bitte warten", QColor(9, 9, 9), QColor()),
         "FrameDialog \"ProgressWin\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      GridSpace @0,0\n"
         "      MessageText \"progressText\" @0,1\n"
         "      GridSpace @0,2\n"
         "      ImageAnimated \"progressIcon\" @1,0+3\n"
         "      GridSpace @2,0\n"
         "      Pane \"buttonPane\" @3,0+3\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_CANCEL\" @0,1\n"
         "          GridSpace @0,2\n"
         "      GridSpace @4,0\n"},
    };
    for (const Case& c : cases) {
        // The dumps look much alike, so a failure has to say which dialog it belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLayoutDump(c.text), QString::fromUtf8(c.expected));
    }
}

TEST(s3DialogLayoutsTest, ProgressWindowTextMatchesTheWriterCalls)
{
    // The label of button 2 is taken from buttonText, so the expected text follows whatever label
    // is set there. The first colour ends up on the DIALOG statement, and the invalid second one
    // leaves no COLOR. No NEWLINE is needed before IMAGE_ANIMATED, as the three cells before it
    // fill the three-column row and the next element wraps.
    EXPECT_EQ(s3DialogLayouts::progressWindow("Bitte warten", QColor(240, 240, 240), QColor()),
              QStringLiteral(" DIALOG NAME \"ProgressWin\" TEXT \"Bitte warten\" GRID_LAYOUT 1 NOMARGINS COLOR 240 240 240;\n"
                             "PANE ID 0 NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                             "PANE ID 0 NAME \"paneContainerAll\" GRID_LAYOUT 3 FILL_BOTH NOMARGINS NOVERTSPACING NOAUTOSCROLL;\n"
                             "GRIDSPACE HINDENT NORMAL;\n"
                             "MESSAGETEXT HCENTER HINDENT NONE VINDENT 7 FILL_BOTH NAME \"progressText\";\n"
                             "GRIDSPACE HINDENT NORMAL;\n"
                             "IMAGE_ANIMATED HCENTER HSPAN END HINDENT NONE VINDENT 7 FILL_HORIZONTAL TEXT "
                             "\":/images/vozu-loader.gif\" NAME \"progressIcon\";\n"
                             "GRIDSPACE VINDENT 7;\n"
                             "NEWLINE;\n"
                             "PANE ID 0 NAME \"buttonPane\" GRID_LAYOUT 1 HSPAN END FILL_HORIZONTAL NOAUTOSCROLL NORIGHTMARGIN;\n"
                             "PANE ID 0 NAME \"paneButtons\" GRID_LAYOUT 3 NOAUTOSCROLL FILL_HORIZONTAL NORIGHTMARGIN;\n"
                             "GRIDSPACE FILL_HORIZONTAL;\n") +
                  "BUTTON NOIMAGE ID 2 NAME \"ID_CANCEL\" TEXT " + s3LayoutText::quoted(s3LayoutText::buttonText(2)) +
                  " DIM 10 1 HINDENT NONE SELECTED;\n"
                  "GRIDSPACE FILL_HORIZONTAL;\n"
                  "END\nEND\nNEWLINE;\n"
                  "GRIDSPACE VINDENT 8;\n"
                  "END\nEND\nEND\n");
}

namespace {
// One entry of the icon screen: an image (invisible for alias rows) and its label.
void writeIconEntry(s3LayoutText& text, const QString& image, const QString& label)
{
    // An alias row keeps an invisible image rather than none, because the image holds column 0 and
    // the label would otherwise slide into it. VINDENT is written twice with the same number, so
    // the two must be changed together.
    text.add(image.isEmpty() ? "IMAGE INVISIBLE VINDENT 2" : "IMAGE VINDENT 2")
        .addQuoted("NAME", label + "_image")
        .addQuoted("TEXT", image)
        .addKeywordNumbers("DIM", 1, 1)
        .add(" HINDENT NONE TRANSPARENTCOLOR CENTER")
        .addKeywordNumber("VINDENT", 2)
        .endStatement();
    // The label has no NAME, so it can be found just by its place or its TEXT.
    text.add("STATIC VINDENT 2").addQuoted("TEXT", label).endStatement();
    text.addNewLine();
}
} // namespace

// The icon and tool-bar test screens, written call by call as the test console
// writes them, read back with their columns, alias rows and ten tool bars.
TEST(s3LayoutTextTest, IconAndToolBarScreensParse)
{
    // The numbers are chosen to overflow by one: 28 files and 3 aliases make 31 rows, one more
    // than a column holds.
    const int rowsPerColumn = 30;
    const int files = 28;
    s3LayoutText icons;
    icons.beginDialog("IconBox", "vozu-Icons", "GRID_LAYOUT 1 NOMARGINS");
    s3LayoutTextWriter::writeCentralPane(icons);
    // The statement is kept open to take one more attribute; add puts in no space, so the text
    // brings its own.
    icons.beginPane(0, "paneContainerAll", 1, "FILL_BOTH", false).add(" NORIGHTMARGIN").endStatement();
    // The grid has one column per block of 30 rows: 31 / 30 + 1 = 2. The whole "PANE ID 0
    // GRID_LAYOUT" serves as the keyword so that the number follows it directly.
    icons.addKeywordNumber("PANE ID 0 GRID_LAYOUT", (files + 3) / rowsPerColumn + 1)
        .add(" FILL_BOTH HINDENT NONE HSCROLL VSCROLL COLOR 255 255 255")
        .endStatement();
    // A column of the screen is a pane of its own with two grid columns, image and label.
    icons.add("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT SMALL VINDENT 3").endStatement();
    // Rows used in the current column pane, aliases included; it starts again at 0 with each new
    // pane.
    int row = 0;
    for (int i = 0; i < files; ++i) {
        QStringList names{QStringLiteral("icon%1").arg(i)};
        // The last file gets the aliases: it takes row 27, alias1 and alias2 take 28 and 29, and
        // alias3 finds the column full.
        if (i == 27)
            names << "alias1"
                  << "alias2"
                  << "alias3";
        for (int n = 0; n < names.size(); ++n) {
            // Tested before writing, so a new column is opened only when there is an entry to put
            // in it. The full pane must be ended first, or the new one would become its child.
            if (row >= rowsPerColumn) {
                row = 0;
                s3LayoutTextWriter::writeEnd(icons);
                icons.add("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT MEDIUM VINDENT 3").endStatement();
            }
            // The empty image path is what marks an alias for writeIconEntry; the file's own name,
            // at n == 0, gets the real path.
            writeIconEntry(icons, n == 0 ? QStringLiteral("/icons/%1.png").arg(names.at(0)) : QString(),
                           n == 0 ? names.at(0) : " - " + names.at(n));
            ++row;
        }
    }
    // The first END closes the last column, the second the scrolling pane around the columns, so
    // that the button pane becomes their sibling in paneContainerAll.
    s3LayoutTextWriter::writeEnd(icons);
    s3LayoutTextWriter::writeEnd(icons);
    const int ok[4] = {1, -1, -1, -1};
    icons.addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor());
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(icons);

    maskParser parser(icons, false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    // Steps down from the dialog through paneCentralWidget to paneContainerAll. The references
    // point into document, which must stay unchanged while they are in use.
    const s3LayoutElement& all = document.children.at(0).children.at(0).children.at(0);
    const s3LayoutElement& outer = all.children.at(0);
    EXPECT_EQ(outer.gridColumns(), 2);
    ASSERT_EQ(outer.children.size(), 2u);
    EXPECT_EQ(outer.children.at(1).gridColumn, 1);
    // Thirty entries with an image and a label each give 60 elements; the NEWLINE statements are
    // not counted as children.
    EXPECT_EQ(outer.children.at(0).children.size(), 2u * rowsPerColumn);
    const s3LayoutElement& lastColumn = outer.children.at(1);
    ASSERT_EQ(lastColumn.children.size(), 2u); // the third alias row opens the second column
    EXPECT_TRUE(lastColumn.children.at(0).has(s3LayoutAttr::INVISIBLE));
    // The leading space of an alias label survives parsing.
    EXPECT_EQ(lastColumn.children.at(1).text(s3LayoutAttr::TEXT), " - alias3");
    EXPECT_EQ(outer.children.at(0).children.at(0).find(s3LayoutAttr::VINDENT)->numbers[0], 2);
    EXPECT_EQ(all.children.at(1).name(), "buttonPane");

    s3LayoutText bars;
    bars.beginDialog("Toolbar-Test", "Toolbar-Test", "GRID_LAYOUT 1 NOMARGINS NOVERTSPACING");
    // The menu needs its own END, or the tool bars would be read as part of it.
    bars.add("MENU").addQuoted("NAME", "TOP").endStatement();
    bars.add("ITEM").addQuoted("NAME", "dummy").endStatement();
    s3LayoutTextWriter::writeEnd(bars);
    const QStringList names = {"toolbar:save", "TOOLBAR:open", "toolbar:print"};
    for (int i = 0; i < 100; ++i) {
        // A new bar starts at i = 0, 10, up to 90, which makes ten bars of ten buttons.
        if (i % 10 == 0) {
            // At i = 0 no bar is open yet, and an END here would close the dialog.
            if (i)
                s3LayoutTextWriter::writeEnd(bars);
            bars.add("TOOLBAR").add(" LARGEBUTTONS NOBORDER FILL_HORIZONTAL HINDENT NONE").endStatement();
        }
        // The three names take turns, and one has an upper-case prefix. Both spellings of the
        // prefix with its colon are 8 characters long, so mid(8) leaves the bare name, such as
        // "open".
        const QString name = names.at(i % names.size());
        bars.add("TOOLBUTTON").addQuoted("RESOURCE", name).addQuoted("NAME", "dummy").addQuoted("TEXT", name.mid(8)).endStatement();
    }
    // Closes the tenth bar, which the loop leaves open.
    s3LayoutTextWriter::writeEnd(bars);
    s3LayoutTextWriter::writeCentralPane(bars);
    bars.beginPane(0, "paneContainerAll", 1, "FILL_BOTH", false).add(" NOMARGINS NOAUTOSCROLL").endStatement();
    bars.addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor());
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(bars);

    maskParser barParser(bars, false);
    s3LayoutElement barDoc;
    ASSERT_TRUE(barParser.readLayout(barDoc)) << barParser.errorText().toStdString();
    const s3LayoutElement& frame = barDoc.children.at(0);
    // One menu, ten tool bars and the central pane make 12 children, in the order they were
    // written.
    ASSERT_EQ(frame.children.size(), 12u);
    // A dump of a single element starts at indent zero, whatever its depth in the tree.
    EXPECT_EQ(frame.children.at(0).dump(), "Menu \"TOP\"\n  MenuItem \"dummy\"\n");
    EXPECT_EQ(frame.children.at(10).children.size(), 10u);
    // Child 10 is the last bar, with buttons 90 to 99, so its entry 7 is button 97, and 97 % 3 = 1
    // picks "TOOLBAR:open".
    EXPECT_EQ(frame.children.at(10).children.at(7).text(s3LayoutAttr::TEXT), "open");
    EXPECT_EQ(frame.children.at(11).name(), "paneCentralWidget");
}
