/*
 * Runs layout text through maskParser and compares the element tree it builds with expected dumps,
 * attribute values, warnings and error messages. Text comes from resources, files or string
 * literals; s3LayoutSource decodes the bytes, the variables fill the placeholders, and readLayout,
 * readPane or readTreeItems then add elements to a target the caller owns. Grid cells are worked
 * out during the read, and the target keeps its cursor, so a later read can go on from there. A
 * failed read adds nothing to its target. Most table tests go through parseLayoutDump, which turns
 * a failure into text starting with "ERROR: ".
 */
#include "layout_support.h"

#include "layout/maskparser.h"
#include "layout/s3layoutsource.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Values are matched to placeholders by their position in the list, so the order is part of the
// test data.
const QStringList kNineVariables = {"Suchen", "Suchbegriff", "OK", "Abbrechen", "Optionen",
                                    "Suchen in", "Ganzes Wort", "Gross/klein", "Ab Zeile"};

// A gtest ASSERT can't be used in a function that returns a value, so a read failure is recorded
// with EXPECT and the text is returned anyway; the parse that follows will then most likely fail
// as well.
QString readResource(const QString& name)
{
    const s3LayoutSource source = s3LayoutSource::load(name);
    EXPECT_FALSE(source.fileError()) << source.errorText().toStdString();
    return source.text();
}

} // namespace

// Every client resource layout parses into the tree its window is built from.
TEST(maskParserTest, ResourceLayoutsParseIntoTheirElementTrees)
{
    // In a dump each level is indented by two blanks. After the kind come the name, if there is
    // one, and the cell as @row,column; +n follows when the element covers n columns, so @2,0+2 is
    // row 2, columns 0 and 1. Menus and their items take no cell and show none.
    struct Case
    {
        const char* resource;
        // An entry may hold more than a word: the last one for webinfo.lay is two complete ITEM
        // statements, and they come out as the two ListItem lines under the list box.
        QStringList variables;
        const char* expected;
    } cases[] = {
        {":/layouts/search.lay", kNineVariables,
         "FrameDialog \"suchen\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      Static @0,0\n"
         "      Edit \"findPattern\" @0,1\n"
         "      Button \"ID_OK\" @0,2\n"
         "      GridSpace @1,0\n"
         "      GridSpace @1,1\n"
         "      Button \"ID_CANCEL\" @1,2\n"
         "      Pane \"findOptions\" @2,0+2\n"
         "        GroupLine @0,0+2\n"
         "        Static @1,0\n"
         "        ComboBox \"findWhat\" @1,1\n"
         "        Static @2,0\n"
         "        CheckBox \"findWholeWord\" @2,1\n"
         "        Static @3,0\n"
         "        CheckBox \"findMatchCase\" @3,1\n"
         "        Static @4,0\n"
         "        Edit \"findRowNumber\" @4,1\n"},
        {":/layouts/about.lay",
         {"Info", ":/corporate/corporate/guiabout.png", "Vozu", "Version", "Server", "Client", "Id", "Windows",
          "User", "host", "client", "4711", "C:\\Windows", "-----",
          "STATIC HSPAN END VINDENT 3 TEXT \"Legal\";"},
         "FrameDialog \"about\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneContainerAll\" @0,0\n"
         "      Image \"imagepane\" @0,0+2\n"
         "      Static @1,0+2\n"
         "      MessageText \"version\" @2,0+2\n"
         "      Static @3,0+2\n"
         "      GroupLine @4,0+2\n"
         "      Static @5,0\n"
         "      Static @5,1\n"
         "      Static @6,0\n"
         "      Static @6,1\n"
         "      Static @7,0\n"
         "      Static @7,1\n"
         "      Static @8,0\n"
         "      Static @8,1\n"
         "      Static @9,0\n"
         "      Static @9,1\n"
         "      GridSpace @10,0\n"
         "      Pane \"buttonPane\" @11,0+2\n"
         "        Pane \"paneButtons\" @0,0\n"
         "          GridSpace @0,0\n"
         "          Button \"ID_OK\" @0,1\n"
         "          GridSpace @0,2\n"},
        {":/layouts/login.lay",
         {"Anmeldung", ":/corporate/corporate/guilogin.png", "&Server:", "&Benutzer:", "&Passwort:", "S&prache:",
          "&Anmelden", "Abbrechen", "&Optionen", "&Einstellungen...", "&Schriftart", "Passwort \u00e4&ndern..."},
         "FrameDialog \"guilogin\"\n"
         "  Menu \"TOP\"\n"
         "    Menu \"MenuLogin\"\n"
         "      MenuItem \"FileSettings\"\n"
         "      Menu \"LoginFontMenu\"\n"
         "      MenuItem \"ChangePassword\"\n"
         "      HBreak\n"
         "      MenuItem \"FileCancelClose\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Image \"loginImage\" @0,0\n"
         "    Browser \"ssoBrowser\" @1,0\n"
         "    Pane \"paneLogin\" @2,0\n"
         "      Static \"labelServer\" @0,0\n"
         "      ComboBox \"server\" @0,1\n"
         "      Static \"labelUser\" @1,0\n"
         "      Edit \"username\" @1,1\n"
         "      Static \"labelPassword\" @2,0\n"
         "      Edit \"passwort\" @2,1\n"
         "      Static \"labelLanguage\" @3,0\n"
         "      ComboBox \"language\" @3,1\n"
         "      MessageText \"loginMessage\" @4,0+2\n"
         "    Pane \"buttonPane\" @3,0\n"
         "      GridSpace @0,0\n"
         "      Button \"ExecuteLogon\" @0,1\n"
         "      Button \"FileCancelClose\" @0,2\n"
         "      GridSpace @1,0+3\n"},
        {":/layouts/webinfo.lay",
         {"Info", "Seite", "Typ", "text/html", "Codierung", "UTF-8", "Datum", "heute", "Meta", "Name", "Inhalt",
          "ITEM TEXT \"URL\nhttp://x\";ITEM TEXT \"author\nme\";"},
         "FrameDialog \"webinfo\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane @0,0\n"
         "      Pane \"paneInfo\" @0,0\n"
         "        MessageText \"title\" @0,0+2\n"
         "        Static @1,0\n"
         "        MessageText \"type\" @1,1\n"
         "        Static @2,0\n"
         "        MessageText \"encoding\" @2,1\n"
         "        Static @3,0\n"
         "        MessageText \"dateModified\" @3,1\n"
         "        GroupLine @4,0+2\n"
         "        Pane \"paneMetaInfo\" @5,0+2\n"
         "          ListBox \"metaInfo\" @0,0\n"
         "            ListColumn\n"
         "            ListColumn\n"
         "            ListItem\n"
         "            ListItem\n"
         "      GridSpace @1,0\n"},
        {":/layouts/downloaddialog.lay",
         {"Download", "Datei", "a.pdf", "Quelle", "http://x/a.pdf", "Ziel", "/tmp/a.pdf", "Oeffnen", "Ordner",
          "Abbrechen", " COLOR 1 2 3"},
         "FrameDialog \"DownloadDialog\"\n"
         "  Pane \"paneCentralWidget\" @0,0\n"
         "    Pane \"paneInfo\" @0,0\n"
         "      Static @0,0\n"
         "      MessageText \"fileName\" @0,1\n"
         "      Static @1,0\n"
         "      MessageText \"fileSource\" @1,1\n"
         "      Static @2,0\n"
         "      MessageText \"fileTarget\" @2,1\n"
         "    Pane \"paneProgress\" @1,0\n"
         "      ProgressBar \"progressBar\" @0,0\n"
         "    Pane \"paneButtons\" @2,0\n"
         "      GridSpace @0,0\n"
         "      Button \"openFile\" @0,1\n"
         "      Button \"openDownloadDir\" @0,2\n"
         "      Button \"ID_CANCEL\" @0,3\n"
         "      GridSpace @1,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        // A parse error arrives as dump text too, so it shows up in the comparison with its line
        // and column instead of stopping the loop.
        EXPECT_EQ(parseLayoutDump(readResource(QString::fromLatin1(c.resource)), c.variables),
                  QString::fromUtf8(c.expected));
    }
}

// Attributes and the values the variables put into them, where a wrong splice
// would show: whole statements, an attribute outside quotes, literal page values.
TEST(maskParserTest, VariablesFillStringsAndSpliceStatementsAndAttributes)
{
    // The second argument says what the first one is: false for the layout text itself, true for
    // the path of a file to load.
    maskParser parser(readResource(QStringLiteral(":/layouts/downloaddialog.lay")), false);
    // Only the last value matters here. It lands outside quotes, and its leading blank keeps COLOR
    // apart from the word before it.
    parser.setVariables({"T", "", "", "", "", "", "", "", "", "", " COLOR 10 20 30"});
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    // The way down is dialog, paneCentralWidget, then the third pane after paneInfo and
    // paneProgress. Checking the name next makes sure that a changed layout fails here and not in
    // the attribute checks.
    const s3LayoutElement& buttons = document.children.at(0).children.at(0).children.at(2);
    ASSERT_EQ(buttons.name(), "paneButtons");
    const s3LayoutAttribute* color = buttons.find(s3LayoutAttr::COLOR);
    ASSERT_NE(color, nullptr);
    // The attribute holds its numbers together with a count, so the count must be checked before
    // the single values mean anything.
    EXPECT_EQ(color->count, 3);
    EXPECT_EQ(color->numbers[0], 10);
    EXPECT_EQ(color->numbers[2], 30);
    EXPECT_EQ(buttons.number(s3LayoutAttr::GRID_LAYOUT), 4);
    // Child 3 is the ID_CANCEL button: a grid space and the two open buttons come before it.
    EXPECT_EQ(buttons.children.at(3).text(s3LayoutAttr::SCOPE), "-ok");

    // A page value with quotes, backslashes and statements stays inside its string.
    const QString hostile = QStringLiteral("x\"; END END END DIALOG NAME \"y\\\" ${3} \\\";");
    maskParser web(readResource(QStringLiteral(":/layouts/webinfo.lay")), false);
    // The value goes in twice, once for the title and once for the type. It contains a closing
    // quote, END statements, a new DIALOG and a ${3}, so it comes back unchanged only if filled-in
    // text is scanned neither for statements nor for further placeholders.
    web.setVariables({"T", hostile, "", hostile, "", "", "", "", "", "", "", ""});
    s3LayoutElement webDoc;
    ASSERT_TRUE(web.readLayout(webDoc)) << web.errorText().toStdString();
    // The way down is dialog, paneCentralWidget, the unnamed pane, then paneInfo, whose children 0
    // and 2 are the title and type texts.
    const s3LayoutElement& info = webDoc.children.at(0).children.at(0).children.at(0).children.at(0);
    EXPECT_EQ(info.children.at(0).text(s3LayoutAttr::TEXT), hostile);
    EXPECT_EQ(info.children.at(2).text(s3LayoutAttr::TEXT), hostile);
    // The full dump of this layout has 19 lines. The empty last variable removes the two list
    // items, which leaves 17, and the document element itself makes 18. A statement that broke out
    // of its string would change the count.
    EXPECT_EQ(webDoc.countElements(), 18);
}

// The umlaut and sharp s expected below come out right only if the resource's bytes were decoded
// with the proper character set before parsing.
TEST(maskParserTest, TestConsoleLayoutIsLatin1WithMenusToolBarAndStatusLine)
{
    const QString text = readResource(QStringLiteral(":/layouts/testoutput.lay"));
    maskParser parser(text, false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    const s3LayoutElement& frame = document.children.at(0);
    // The four parts are menu, tool bar, central pane and status line, in text order; the indexes
    // below rely on it.
    ASSERT_EQ(frame.children.size(), 4u);
    const s3LayoutElement& menu = frame.children.at(0);
    EXPECT_EQ(menu.kind, s3LayoutKind::Menu);
    ASSERT_EQ(menu.children.size(), 10u);
    EXPECT_EQ(menu.children.at(1).name(), QStringLiteral("Men\u00fcBearbeiten"));
    const s3LayoutElement& beenden = menu.children.at(0).children.at(5);
    EXPECT_EQ(beenden.kind, s3LayoutKind::MenuItem);
    // texts() returns the shortcuts of an item as a list in their written order, so the first one
    // stays first.
    EXPECT_EQ(beenden.texts(s3LayoutAttr::SHORTCUT), QStringList({"CTRL+W", "PAUSE"}));
    EXPECT_EQ(beenden.text(s3LayoutAttr::HELP), QStringLiteral("schlie\u00dft dieses Fenster"));
    const s3LayoutElement& qtMenu = menu.children.at(9);
    EXPECT_EQ(qtMenu.children.back().name(), "QMainWindowSwitch");
    // The quotes around the option's name are part of the value; they must not end the string
    // early.
    EXPECT_EQ(qtMenu.children.back().text(s3LayoutAttr::HELP),
              "Schaltet das Testflag \"Immer QMainWindow verwenden\" ein/aus.");
    EXPECT_EQ(menu.children.at(1).children.back().text(s3LayoutAttr::FUNCTION), "GUI");
    EXPECT_EQ(frame.children.at(1).kind, s3LayoutKind::ToolBar);
    EXPECT_EQ(frame.children.at(1).children.size(), 11u);
    EXPECT_EQ(frame.children.at(1).row, -1); // window parts take no cell
    // A dump taken from an inner element starts at indent zero and leaves out its parents.
    EXPECT_EQ(frame.children.at(2).dump(), "Pane \"paneCentralWidget\" @0,0\n"
                                           "  Pane \"paneContainerAll\" @0,0\n"
                                           "    Editor \"testAusgabeText\" @0,0\n");
    EXPECT_EQ(frame.children.at(3).kind, s3LayoutKind::StatusLine);
}

// Texts that other windows write, as the pieces of those windows give them.
TEST(maskParserTest, PaneAndTreeTextsReadIntoOpenContainers)
{
    // These texts have no DIALOG or FRAME around them, which readLayout would refuse. They are
    // read into a container that the caller has already opened.
    struct Case
    {
        const char* name;
        // Chooses both the kind of the target and the method that reads into it, so that the two
        // always fit together.
        bool tree;
        // Text after # up to the end of the line is a comment, as in the tree dump case, and
        // leaves no trace in the tree.
        const char* text;
        // NEWLINE after a full row doesn't skip one. In the first case EditParentFolder fills row
        // 1 of the three columns, and after the NEWLINE the next STATIC stands at 2,0. A second
        // NEWLINE does leave a row empty: EditHelp ends row 3, two of them follow, and the grid
        // space lands at 5,0.
        const char* expected;
    } cases[] = {
        {"properties fields", false,
         "PANE ID 0 NAME \"fields\" GRID_LAYOUT 3 FILL_BOTH NOAUTOSCROLL;\n"
         "GRIDSPACE VINDENT 11;\nNEWLINE;\n"
         "STATIC TEXT \"Ordner\";\n"
         "EDIT DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL READONLY NAME \"EditParentFolder\" TEXT \"a\";\n"
         "NEWLINE;\nSTATIC TEXT \"Name\";\n"
         "EDIT DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL NAME \"EditName\" TEXT \"b\";\n"
         "NEWLINE;\nSTATIC HSPAN 2 VINDENT 10 TEXT \"Hilfe\";\n"
         "EDIT DIM 25 1 ENLARGE MAXCHAR 80 FILL_HORIZONTAL VINDENT 10 NAME \"EditHelp\" TEXT \"\";\n"
         "NEWLINE;\nNEWLINE;\nGRIDSPACE VINDENT 4;\nEND\n",
         "Pane \"fields\" @0,0\n"
         "  GridSpace @0,0\n"
         "  Static @1,0\n"
         "  Edit \"EditParentFolder\" @1,1+2\n"
         "  Static @2,0\n"
         "  Edit \"EditName\" @2,1+2\n"
         "  Static @3,0+2\n"
         "  Edit \"EditHelp\" @3,2\n"
         "  GridSpace @5,0\n"},
        {"authentication fields", false,
         "PANE ID 0 NAME \"\" GRID_LAYOUT 2 FILL_BOTH NOVERTSPACING NOAUTOSCROLL;\n"
         "STATIC HSPAN END VINDENT 10 TEXT \"Anmeldung bei host\nBitte\";\n"
         "STATIC VINDENT 15 TEXT \"Benutzer\";\n"
         "EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 15 NAME \"user\";\nNEWLINE;\n"
         "STATIC VINDENT 3 TEXT \"Passwort\";\n"
         "EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 3 NAME \"password\" PASSWORD;\n"
         "NEWLINE;\nNEWLINE;\nGRIDSPACE VINDENT 10;\nEND\n",
         "Pane @0,0\n"
         "  Static @0,0+2\n"
         "  Static @1,0\n"
         "  Edit \"user\" @1,1\n"
         "  Static @2,0\n"
         "  Edit \"password\" @2,1\n"
         "  GridSpace @4,0\n"},
        {"find fields", false,
         "PANE ID 0 NAME \"f\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
         "STATIC VINDENT 7 TEXT \"Suchen nach\";\nNEWLINE;\n"
         "EDIT DIM 40 1 VINDENT 5 ENLARGE MAXCHAR 80 FILL_HORIZONTAL NAME \"EditPattern\" TEXT \"x\";\nNEWLINE;\n"
         "CHECKBOX VINDENT 5 NAME \"CheckBoxCompareBoth\" SELECTED TEXT \"beide\";\nEND\n",
         "Pane \"f\" @0,0\n"
         "  Static @0,0\n"
         "  Edit \"EditPattern\" @1,0\n"
         "  CheckBox \"CheckBoxCompareBoth\" @2,0\n"},
        {"tree dump", true,
         "TITLE TEXT \"Kommandos\";\n"
         "TREENODE TEXT \"Folder\" HELP \"h\" HELPCUST \"c\";\n"
         "   ITEM TEXT \"Command\" DATA \"command text\" HELP \"x\"; # num=1 selNum=2 image=3 selImage=4\n"
         "   TREENODE TEXT \"Sub folder\";\n"
         "   END\n"
         "END\n"
         "ITEM TEXT \"Top-level command\" DATA \"cmd\";\n",
         "Title\n"
         "TreeNode\n"
         "  TreeItem\n"
         "  TreeNode\n"
         "TreeItem\n"},
        {"favourite", true, "ITEM TEXT \"Mein\" DATA \"ZEIGE 1\" HELP \"h\" HELPCUST \"c\";", "TreeItem\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maskParser parser(QString::fromUtf8(c.text), false);
        // A fresh parser must see that there is something to read before any read method has been
        // called.
        EXPECT_FALSE(parser.atEnd());
        s3LayoutElement target(c.tree ? s3LayoutKind::Tree : s3LayoutKind::Pane);
        const bool ok = c.tree ? parser.readTreeItems(target) : parser.readPane(target);
        ASSERT_TRUE(ok) << parser.errorText().toStdString();
        QString dump;
        // Only the children are dumped, because the target was made by the test and its own line
        // says nothing about the parser.
        for (const s3LayoutElement& child : target.children)
            dump += child.dump();
        EXPECT_EQ(dump, QString::fromUtf8(c.expected));
    }
}

// A pane read into an open container continues its grid where the last read ended.
TEST(maskParserTest, SecondPaneReadContinuesTheContainersGrid)
{
    s3LayoutElement target(s3LayoutKind::Pane);
    // The attribute is put in by hand because no PANE statement opens this container: one number
    // is in use, 2 for the columns, and the other two array places are filler.
    target.attributes.push_back({s3LayoutAttr::GRID_LAYOUT, s3LayoutAttribute::Numbers, 1, {2, 0, 0}, {}});
    maskParser first(QStringLiteral("STATIC TEXT \"a\";"), false);
    ASSERT_TRUE(first.readPane(target));
    // A new parser knows nothing of the first read, so the position has to come from the target.
    // "a" took 0,0, "b" goes on at 0,1 and fills the row, and "c" wraps to 1,0.
    maskParser second(QStringLiteral("EDIT NAME \"b\"; EDIT NAME \"c\";"), false);
    ASSERT_TRUE(second.readPane(target));
    EXPECT_EQ(target.dump(), "Pane\n  Static @0,0\n  Edit \"b\" @0,1\n  Edit \"c\" @1,0\n");
}

TEST(maskParserTest, AttributesKeepTheirValuesAndTheLastRepeatWins)
{
    // The last argument makes the dump write out the attributes. Keywords are accepted in either
    // case, and a bare word such as top comes back as TOP. Both VINDENT entries of the image stay
    // in the dump in written order. HSPAN RIGHT on a button in column 0 of two covers both
    // columns, hence @0,0+2, and pushes the next button to row 1.
    const QString dump = parseLayoutDump(
        "dialog name \"d\" grid_layout 1;\n"
        "IMAGE VINDENT 2 NAME \"i\" TEXT \"/a.png\" DIM 1 1 HINDENT NONE TRANSPARENTCOLOR CENTER VINDENT 2;\n"
        "PANE ID 0 GRID_LAYOUT 2 FILL_BOTH HINDENT NONE HSCROLL VSCROLL COLOR 255 255 255 SUBMASK AUTO;\n"
        "BUTTON ID -1 FUNCTION GUI VALIGN top HSPAN RIGHT;\nbutton function GET_OBJECT;\nEND\nEND\n",
        {}, true);
    EXPECT_EQ(dump, "FrameDialog \"d\" GRID_LAYOUT=1\n"
                    "  Image \"i\" @0,0 VINDENT=2 TEXT=\"/a.png\" DIM=1,1 HINDENT=NONE TRANSPARENTCOLOR CENTER "
                    "VINDENT=2\n"
                    "  Pane @1,0 ID=0 GRID_LAYOUT=2 FILL_BOTH HINDENT=NONE HSCROLL VSCROLL COLOR=255,255,255 "
                    "SUBMASK=AUTO\n"
                    "    Button @0,0+2 ID=-1 FUNCTION=GUI VALIGN=TOP HSPAN=RIGHT\n"
                    "    Button @1,0 FUNCTION=GET_OBJECT\n");
}

TEST(maskParserTest, UnknownAttributesAreSkippedWithAWarning)
{
    // The values 1, 2 and "x" belong to the unknown word and must be skipped with it; reading
    // resumes at GRID_LAYOUT. Columns count from 1: DIALOG takes 1 to 6, NAME 8 to 11 and "d" 13
    // to 15, so FUTURE starts at 17.
    maskParser parser(QStringLiteral("DIALOG NAME \"d\" FUTURE 1 2 \"x\" GRID_LAYOUT 2;\nEND\n"), false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    EXPECT_EQ(document.children.at(0).number(s3LayoutAttr::GRID_LAYOUT), 2);
    ASSERT_EQ(parser.warnings().size(), 1);
    EXPECT_EQ(parser.warnings().at(0), "line 1, column 17: unknown attribute 'FUTURE' skipped");
}

TEST(maskParserTest, WarningsAreKeptUpToABoundAndTheRestCounted)
{
    // Unknown attributes by the thousand cost the parser a remark each, not its memory.
    QString text = QStringLiteral("DIALOG NAME \"d\"");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral(" FUTURE");
    // ${4} has no value because no variables were set, and that adds one more remark after the
    // unknown words.
    text += QStringLiteral(" TEXT \"${4}\";\nEND\n");
    maskParser parser(text, false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    const QStringList warnings = parser.warnings();
    // The extra entry is the summary line that stands last. The 20000 unknown words and the unset
    // variable make 20001 remarks; with 100 kept, 19901 are only counted.
    ASSERT_EQ(warnings.size(), s3LayoutWarnings::kMaxKept + 1);
    EXPECT_EQ(warnings.at(0), "line 1, column 17: unknown attribute 'FUTURE' skipped");
    EXPECT_EQ(warnings.last(), "19901 more warnings not shown");
}

TEST(maskParserTest, NegativeGridNumbersAreTakenAsOneWithAWarning)
{
    // The columns in these warnings point at the attribute's name and not at its number: in the
    // second line HSPAN starts at column 6 and VSPAN at 15. The read still succeeds, and the
    // warnings keep the order of the text.
    maskParser parser(QStringLiteral("DIALOG NAME \"d\" GRID_LAYOUT -2;\nPANE HSPAN -1 VSPAN -3;\nEND\nEND\n"),
                      false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    const s3LayoutElement& dialog = document.children.at(0);
    EXPECT_EQ(dialog.gridColumns(), 1);
    EXPECT_EQ(dialog.children.at(0).span, 1);
    EXPECT_EQ(dialog.children.at(0).vSpan, 1);
    EXPECT_EQ(parser.warnings(), QStringList({"line 1, column 17: negative GRID_LAYOUT -2 taken as 1",
                                              "line 2, column 6: negative HSPAN -1 taken as 1",
                                              "line 2, column 15: negative VSPAN -3 taken as 1"}));
}

// Every error names line, column and what was expected, and nothing is built.
TEST(maskParserTest, ErrorsNameLineColumnAndWhatWasExpected)
{
    struct Case
    {
        // The literal with the control character is split in two because a hex escape takes in as
        // many hex digits as follow; written in one piece, \x01b would be a single character and
        // the b would be lost.
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1, column 1: expected DIALOG or FRAME, found end of text"},
        {"PANE;\nEND\n", "line 1, column 1: PANE is not allowed here; expected DIALOG or FRAME"},
        {"DIALOG NAME \"d\";\nSTATIC TEXT \"a\"\nEDIT NAME \"b\";\nEND\n",
         "line 3, column 1: expected ';' before 'EDIT'"},
        {"DIALOG;\nPANE;\nSTATIC;\nEND\n", "line 5, column 1: missing END for DIALOG opened in line 1"},
        {"DIALOG;\nFOO;\nEND\n",
         "line 2, column 1: unknown keyword 'FOO'; expected an element, MENU, TOOLBAR, STATUSLINE or END"},
        {"DIALOG;\nEND\nEND\n", "line 3, column 1: END without open block"},
        {"DIALOG DIM 3;\nEND\n", "line 1, column 13: invalid value for 'DIM': expected a number, found ';'"},
        // Function names are case-sensitive, and an unknown one is refused.
        {"DIALOG;\nBUTTON FUNCTION gui;\nEND\n",
         "line 2, column 17: invalid value for 'FUNCTION': unknown function 'gui'"},
        {"DIALOG;\nBUTTON FUNCTION \"NO_SUCH\";\nEND\n",
         "line 2, column 17: invalid value for 'FUNCTION': unknown function 'NO_SUCH'"},
        {"DIALOG;\nSTATIC HINDENT WIDE;\nEND\n",
         "line 2, column 16: invalid value for 'HINDENT': expected a number, NONE, SMALL, NORMAL or MEDIUM, "
         "found 'WIDE'"},
        {"DIALOG;\nSTATIC TEXT \"a\x01"
         "b\";\nEND\n",
         "line 2, column 15: forbidden control character U+0001 in string"},
        {"DIALOG;\nSTATIC TEXT \"abc;\nEND\n", "line 2, column 13: missing \" at the end of the string"},
        {"DIALOG;\nNOTEBOOK;\nSTATIC;\nEND\nEND\n", "line 3, column 1: STATIC is not allowed here; expected PAGE or END"},
        {"DIALOG;\nSTATIC 12;\nEND\n", "line 2, column 8: expected an attribute or ';', found number 12"},
        {"DIALOG;\n  @\nEND\n", "line 2, column 3: unexpected character '@'"},
        {"DIALOG TEXT $1;\nEND\n", "line 1, column 13: unexpected character '$'; expected \"${n}\""},
        {"DIALOG;\nMENU;\nNEWLINE;\nEND\nEND\n",
         "line 3, column 1: NEWLINE is not allowed here; expected MENU, ITEM, HBREAK or END"},
        {"DIALOG ID 99999999999;\nEND\n", "line 1, column 11: number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The whole message is compared, so a change of wording in the parser has to be carried
        // over into the table.
        EXPECT_EQ(parseLayoutDump(QString::fromUtf8(c.text)), QStringLiteral("ERROR: ") + QString::fromUtf8(c.error));
    }
}

TEST(maskParserTest, FailedReadLeavesTheTargetUntouched)
{
    // The first read succeeds, so the target has contents and a moved cursor that the failing read
    // could damage.
    s3LayoutElement target(s3LayoutKind::Pane);
    maskParser good(QStringLiteral("STATIC TEXT \"a\";"), false);
    ASSERT_TRUE(good.readPane(target));
    maskParser bad(QStringLiteral("STATIC TEXT \"b\";\nEDIT NAME \"c\"\n"), false);
    EXPECT_FALSE(bad.readPane(target));
    EXPECT_TRUE(bad.hasError());
    EXPECT_EQ(bad.errorLine(), 3);
    EXPECT_EQ(target.dump(), "Pane\n  Static @0,0\n");
    // The cursor has to stay as well; had it moved on for the dropped "b", the next read would
    // leave a gap in the grid.
    EXPECT_EQ(target.cursorColumn, 1);

    s3LayoutElement document;
    // The first DIALOG is complete and closed, yet it isn't handed over either, because the second
    // one lacks its END.
    maskParser layout(QStringLiteral("DIALOG;\nEND\nDIALOG;\nPANE;\n"), false);
    EXPECT_FALSE(layout.readLayout(document));
    EXPECT_TRUE(document.children.empty());
}

TEST(maskParserTest, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    QString text = QStringLiteral("DIALOG;\n");
    // The panes are never closed, but the depth limit must strike first, long before the end of
    // the text where the missing END would be noticed. Only part of the message is compared, so
    // the position stays open.
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("PANE;");
    EXPECT_TRUE(parseLayoutDump(text).contains(QStringLiteral("blocks nested deeper than 100")));
}

TEST(maskParserTest, RowSpansTakeTheCellsBelowWithinBounds)
{
    // With two columns the first STATIC takes 0,0 and, through VSPAN 2, also 1,0. The second goes
    // to 0,1. The third would start row 1 at column 0, finds it taken and moves to 1,1, and the
    // fourth begins row 2.
    EXPECT_EQ(parseLayoutDump("DIALOG GRID_LAYOUT 2;\nSTATIC VSPAN 2; STATIC; STATIC; STATIC;\nEND\n"),
              "FrameDialog\n  Static @0,0\n  Static @0,1\n  Static @1,1\n  Static @2,0\n");
    // Spans far beyond any screen are cut to bounds instead of taking minutes.
    QString text = QStringLiteral("DIALOG GRID_LAYOUT 999999999;\n");
    // Many such elements are needed: each one marks cells, and the next must look for a free place
    // among them, so unbounded spans would multiply the work. Where they land doesn't matter here,
    // only that the text is read without an error.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("STATIC HSPAN END VSPAN 999999999;\n");
    text += QStringLiteral("END\n");
    EXPECT_FALSE(parseLayoutDump(text).startsWith(QStringLiteral("ERROR")));
}

TEST(maskParserTest, FileSourcesReportUnreadableFilesAndDecodeByByteOrderMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With true as second argument the text is taken as a path. A file that can't be read counts
    // as a file error and as a parser error too, so callers that ask only hasError() still notice
    // it.
    maskParser missing(dir.filePath(QStringLiteral("none.lay")), true);
    EXPECT_TRUE(missing.fileError());
    EXPECT_TRUE(missing.hasError());
    EXPECT_TRUE(missing.errorText().startsWith(dir.filePath(QStringLiteral("none.lay")) + QStringLiteral(": ")));

    // Command pages are UTF-16LE with a byte-order mark.
    const QString pageText = QStringLiteral("TITLE TEXT \"\u00dcbersicht \u20ac\";\nITEM TEXT \"a\" DATA \"b\";\n");
    QFile page(dir.filePath(QStringLiteral("standard.acm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The length is passed along so that exactly the two bytes of the mark are written.
    page.write("\xff\xfe", 2);
    // utf16() gives the code units in the byte order of the machine, which matches the FF FE mark
    // on little-endian hosts. The size counts code units, so it is doubled to get bytes.
    page.write(reinterpret_cast<const char*>(pageText.utf16()), pageText.size() * 2);
    // Closing writes out what is still buffered; the parser opens the file by name right after
    // this.
    page.close();
    maskParser parser(page.fileName(), true);
    s3LayoutElement tree(s3LayoutKind::Tree);
    ASSERT_TRUE(parser.readTreeItems(tree)) << parser.errorText().toStdString();
    EXPECT_EQ(tree.children.at(0).text(s3LayoutAttr::TEXT), QStringLiteral("\u00dcbersicht \u20ac"));

    // Blanks, comments and empty lines don't count as content, so a caller can see that there is
    // nothing to read without running into an error.
    maskParser empty(QStringLiteral("  # only a comment\n\n"), false);
    EXPECT_TRUE(empty.atEnd());
}

TEST(s3LayoutSourceTest, DecodesByMarkThenUtf8ThenFallback)
{
    // A byte-order mark decides first and is dropped from the text, so the result starts with A
    // even though Latin1 was given as fallback.
    EXPECT_EQ(s3LayoutSource::decode(fromHex("ef bb bf 41 c3 a4"), s3LayoutSource::Latin1), QStringLiteral("A\u00e4"));
    // Without a mark the bytes are tried as UTF-8. C3 A4 is a valid pair, so the fallback isn't
    // used; as Latin-1 it would have become two characters.
    EXPECT_EQ(s3LayoutSource::decode(fromHex("41 c3 a4"), s3LayoutSource::Latin1), QStringLiteral("A\u00e4"));
    // E4 would open a three-byte UTF-8 sequence, but the text ends there. The bytes are therefore
    // not valid UTF-8, and Latin-1 reads E4 as the umlaut.
    EXPECT_EQ(s3LayoutSource::decode(fromHex("41 e4"), s3LayoutSource::Latin1), QStringLiteral("A\u00e4"));
    // Files the server wrote fall back to its character set (0x84 is a-umlaut there).
    EXPECT_EQ(s3LayoutSource::decode(fromHex("41 84 fe"), s3LayoutSource::ServerCharset),
              QStringLiteral("A\u00e4\u20ac"));
    // The mark FF FE means little-endian UTF-16, so the low byte comes first: 41 00 is A and E4 00
    // is the umlaut.
    EXPECT_EQ(s3LayoutSource::decode(fromHex("ff fe 41 00 e4 00"), s3LayoutSource::Latin1), QStringLiteral("A\u00e4"));
    // fromName gets one string for either use and has to tell them apart by itself: layout
    // statements are taken as the text, while a name starting with ":/" is a Qt resource path.
    EXPECT_EQ(s3LayoutSource::fromName(QStringLiteral("DIALOG;\nEND\n")).origin(), s3LayoutSource::Text);
    EXPECT_EQ(s3LayoutSource::fromName(QStringLiteral(":/layouts/search.lay")).origin(), s3LayoutSource::Resource);
}
