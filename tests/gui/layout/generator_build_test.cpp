// Every layout text the client knows builds a window in both looks whose
// widgets have the kinds, names, texts, items and grid cells the text gives.
#include "generator_support.h"
#include "frame_support.h"
#include "menu/s3menu.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include "layout/gridlayout.h"
#include "layout/s3dialoglayouts.h"
#include "layout/s3layoutmakers.h"
#include "layout/s3layoutsource.h"
#include "layout/s3layouttextwriter.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPixmap>
#include <QTreeWidget>

namespace {

using K = s3LayoutKind;

// Returns the raw layout text of a Qt resource path. Its variables are not filled in here: they
// travel beside the text in the Case and reach the parser in checkBuilds.
QString resource(const char* name)
{
    return s3LayoutSource::load(QString::fromLatin1(name)).text();
}

// The kinds that checkWindowParts looks at. expectedCells and builtCells both skip them through
// this one test, so a kind added here leaves both sides of the comparison together.
bool isWindowPart(K kind)
{
    return kind == K::Menu || kind == K::ToolBar || kind == K::StatusLine;
}

// A place where a widget is expected. The row is kept apart from the element because the native
// look can move it down from the row the parser gave.
struct Cell
{
    // Points into the parsed document and owns nothing, so the document must live as long as the
    // list of cells.
    const s3LayoutElement* element;
    int row;
};

// The cells a text asks for: every element that takes a cell and makes a
// widget. In the native look the frame's menu, tool bars and status line take
// a row each before the cells that follow them.
void expectedCells(const s3LayoutElement& e, Look look, QVector<Cell>& out)
{
    // Only direct children of a frame are moved. For a pane the recursion comes back with frame
    // false, and its cells keep the rows of the pane's own grid.
    const bool frame = e.kind == K::FrameDialog || e.kind == K::FrameMain;
    // Counts the parts met so far in text order, so a cell before a tool bar keeps its row. In the
    // tool bar screen a menu and two tool bars come first: parts is 0 + 1 + 1 = 2, and a later
    // cell of row 0 is expected in row 2 in the native look.
    int parts = 0;
    for (const s3LayoutElement& c : e.children) {
        if (isWindowPart(c.kind)) {
            // The native window shows its menu in a bar of its own: only
            // tool bars and the status line take rows.
            parts += c.kind == K::Menu ? 0 : 1;
            continue; // checked on their own; what they hold takes no cell
        }
        const int shift = frame && look == Look::Native ? parts : 0;
        // A negative row marks an element without a cell. A Page is left out in both looks and a
        // ColorButton in the Qt look, but the recursion below still collects what they contain.
        if (c.row >= 0 && c.kind != K::Page && !(c.kind == K::ColorButton && look == Look::Qt))
            out.append(Cell{&c, c.row + shift});
        expectedCells(c, look, out);
    }
}

// Starts at the parent, so a tool bar does not count as inside itself. Ancestors without layout
// data are stepped over rather than ending the search, since a widget may sit in helpers the
// layout never named.
bool insideToolBar(s3IWidget* w)
{
    for (s3IWidget* p = w->parentIWidget(); p; p = p->parentIWidget())
        if (p->layoutData() && p->layoutData()->kind == K::ToolBar)
            return true;
    return false;
}

// The widgets of the system below a frame that the generator gave a cell.
QVector<s3IWidget*> builtCells(s3IWidget* frame)
{
    // The counterpart of expectedCells, read from the finished window. The two filters must agree:
    // a kind dropped on one side only makes the count in checkBuilds differ. The frame itself is
    // not in the list, as findChildren returns descendants only.
    QVector<s3IWidget*> out;
    for (QObject* object : frame->qObject()->findChildren<QObject*>()) {
        s3IWidget* w = s3IWidgetOf(object);
        // Many objects below a frame are plain Qt objects without a widget of the system, and some
        // widgets have no layout data. Both end up as a null pointer here and are skipped.
        const s3GridData* data = w ? w->layoutData() : nullptr;
        if (!data || data->row < 0 || data->kind == K::Document || data->kind == K::Page || isWindowPart(data->kind) ||
            insideToolBar(w))
            continue;
        out.append(w);
    }
    return out;
}

// Finds the item count by what the widget turns out to be, since the two looks build lists and
// combo boxes from different classes. A widget that is none of these gives -1, which can never
// equal an expected count, so a wrong class shows as a failure and not as an empty list.
int itemCount(s3IWidget* w)
{
    // Only the Qt look is counted by its top-level tree items. A native widget falls through to
    // the list interface below, even if its Qt side is a tree.
    if (auto* tree = qobject_cast<QTreeWidget*>(w->qWidget()))
        if (!w->isNativeWindows())
            return tree->topLevelItemCount();
    if (auto* list = dynamic_cast<zListBoxBase*>(w))
        return list->count();
    // A native combo box is asked through the system's own interface, a Qt one through QComboBox
    // itself.
    if (auto* combo = qobject_cast<QComboBox*>(w->qWidget()))
        return w->isNativeWindows() ? dynamic_cast<zComboBoxBase*>(w)->count() : combo->count();
    return -1;
}

// Whether a button of one of the window's bars stands for the item of that id.
bool hasToolButton(s3DocWindow* frame, int id)
{
    // Asks the bars of both classes, so the caller need not know the look. The flag is only ever
    // raised: once one bar has the button, later bars are not searched and cannot reset it.
    bool found = false;
    s3ToolBar::forEachBarOf(frame, [&](s3ToolBar* bar) { found = found || bar->findButton(id); });
    s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* bar) { found = found || bar->findButton(id); });
    return found;
}

// Covers the parts that builtCells leaves out. The ASSERT macros leave only the function or lambda
// they stand in, so checkBuilds goes on after a failure here.
void checkWindowParts(const s3LayoutElement& frameElement, s3DocWindow* frame)
{
    for (const s3LayoutElement& part : frameElement.children) {
        if (part.kind == K::Menu) {
            ASSERT_NE(frame->windowMenu(), nullptr);
            // A std::function rather than auto, because the lambda has to call itself to get down
            // into submenus.
            std::function<void(const s3LayoutElement&)> walk = [&](const s3LayoutElement& m) {
                for (const s3LayoutElement& item : m.children) {
                    // Items without a name cannot be looked up and are passed over, but the walk
                    // below still enters them, so named items under an unnamed one are checked
                    // too.
                    if (item.kind == K::MenuItem && !item.name().isEmpty()) {
                        EXPECT_NE(frame->windowMenu()->findAction(item.name()), nullptr)
                            << "menu item " << item.name().toStdString();
                    }
                    walk(item);
                }
            };
            walk(part);
        } else if (part.kind == K::ToolBar) {
            for (const s3LayoutElement& button : part.children) {
                if (button.kind == K::ToolButton && !button.name().isEmpty()) {
                    // The button is reached through the menu: its name finds the action, and the
                    // action's id finds the button on a bar. A layout with named tool buttons
                    // therefore needs a menu item of the same name, or the ASSERT below fails.
                    const s3Action* action = frame->windowMenu() ? frame->windowMenu()->findAction(button.name()) : nullptr;
                    ASSERT_NE(action, nullptr) << "tool button " << button.name().toStdString();
                    EXPECT_TRUE(hasToolButton(frame, action->id())) << "tool button " << button.name().toStdString();
                }
            }
        } else if (part.kind == K::StatusLine) {
            // The status line is recognised by the kind in its layout data, not by name or class,
            // so one test serves both looks.
            bool found = false;
            for (QObject* o : frame->qObject()->findChildren<QObject*>())
                if (s3IWidget* w = s3IWidgetOf(o))
                    found = found || (w->layoutData() && w->layoutData()->kind == K::StatusLine);
            EXPECT_TRUE(found) << "status line";
        }
    }
}

// Builds the text in the look and checks every cell, text and item.
void checkBuilds(const QString& text, const QStringList& variables, Look look)
{
    // The same steps as buildLayout, written out because the checks need the parsed document and
    // the generator's list of frames as well. The variables must be set before readLayout, which
    // fills the document from the text.
    maskParser parser(text, false);
    parser.setVariables(variables);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    // Declared before the generator and so destroyed after it: the window classes stay registered
    // until the generator is gone. Nothing calls release() here, so the frames are not handed over
    // as they are in buildLayout.
    ControlClasses classes;
    // Menu items belong to a controller: the windows are built for one.
    auto* model = new RecordingModel;
    s3LayoutGenerator generator(model, look == Look::Native);
    ASSERT_TRUE(generator.buildFrames(document)) << generator.errorText().toStdString();
    // Each top-level element of the document has to become one frame; the first of them is the
    // main frame examined below.
    ASSERT_EQ(generator.frames().size(), int(document.children.size()));
    s3DocWindow* frame = generator.mainFrame();
    ASSERT_NE(frame, nullptr);
    // Shown and given a round of events first, so that the size is read after the layout has had a
    // chance to run.
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->isNativeWindows(), look == Look::Native);
    EXPECT_EQ(frame->name(), document.children.at(0).name());
    EXPECT_FALSE(frame->size().isEmpty());

    QVector<Cell> expected;
    expectedCells(document.children.at(0), look, expected);
    QVector<s3IWidget*> built = builtCells(frame);
    // An EXPECT, so that after a wrong count the loop still runs and names the cells that have no
    // widget.
    EXPECT_EQ(built.size(), expected.size()) << "one widget per cell";
    for (const Cell& cell : expected) {
        const s3LayoutElement* e = cell.element;
        const K kind = e->kind;
        // Name and kind alone are not enough, since many labels have no name; the place in the
        // grid tells them apart. A span below 1 means one column: span 0 is looked for as hSpan 1,
        // span 2 as 2.
        auto it = std::find_if(built.begin(), built.end(), [&](s3IWidget* w) {
            const s3GridData* d = w->layoutData();
            return d->kind == kind && w->name() == e->name() && d->row == cell.row && d->column == e->gridColumn &&
                   d->hSpan == qMax(1, e->span);
        });
        if (it == built.end()) {
            ADD_FAILURE() << "no widget for " << s3LayoutKindName(kind) << " \"" << e->name().toStdString()
                          << "\" @" << cell.row << "," << e->gridColumn << "+" << e->span << " (line " << e->line << ")";
            continue;
        }
        s3IWidget* w = *it;
        // A widget can stand for one cell only, so two equal elements need two widgets. The
        // pointer is copied out first because erasing makes the iterator invalid.
        built.erase(it);
        const QString textAttr = e->text(s3LayoutAttr::TEXT);
        // Texts are compared for these three kinds alone, and only when the element gives one.
        if ((kind == K::Static || kind == K::Button || kind == K::CheckBox) && !textAttr.isEmpty()) {
            EXPECT_EQ(w->text(), textAttr) << e->name().toStdString();
        }
        if (kind == K::ListBox) {
            // Counts direct children of the kind ListItem; other children, such as column
            // descriptions, add no row.
            int rows = 0;
            for (const s3LayoutElement& c : e->children)
                rows += c.kind == K::ListItem ? 1 : 0;
            EXPECT_EQ(itemCount(w), rows) << e->name().toStdString();
        }
        // Combo boxes are expected to come up empty. The -1 of itemCount fails here as well, so
        // this also proves that the widget is a combo box.
        if (kind == K::ComboBox) {
            EXPECT_EQ(itemCount(w), 0);
        }
        // A SCOPE the controller's screen context does not match hides its widget too.
        EXPECT_EQ(w->isHidden(), e->has(s3LayoutAttr::INVISIBLE) || w->layoutData()->stashed) << e->name().toStdString();
    }
    checkWindowParts(document.children.at(0), frame);
}

// The test console's icon screen, with one column of images and labels and an
// invisible alias row.
QString iconScreen()
{
    // The text is put together by the program's own writer, so this case tests the writer and the
    // parser against each other.
    s3LayoutText text;
    text.beginDialog("IconBox", "vozu-Icons", "GRID_LAYOUT 1 NOMARGINS");
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, "paneContainerAll", 1, "FILL_BOTH", false).add(" NORIGHTMARGIN").endStatement();
    text.add(" PANE ID 0 GRID_LAYOUT 2 FILL_BOTH HINDENT NONE HSCROLL VSCROLL COLOR 255 255 255").endStatement();
    text.add("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT SMALL VINDENT 3").endStatement();
    for (const char* name : {"save", "open", " - alias"}) {
        // The leading space marks the alias row. "save" gives the image "save_image" with the text
        // "toolbar:save", while " - alias" gives " - alias_image" with an empty text and
        // INVISIBLE, which exercises the hidden check in checkBuilds.
        const bool alias = name[0] == ' ';
        text.add(alias ? "IMAGE INVISIBLE VINDENT 2" : "IMAGE VINDENT 2")
            .addQuoted("NAME", QString::fromLatin1(name) + "_image")
            .addQuoted("TEXT", alias ? QString() : QStringLiteral("toolbar:") + name)
            .add(" DIM 1 1 HINDENT NONE TRANSPARENTCOLOR CENTER VINDENT 2")
            .endStatement();
        text.add("STATIC VINDENT 2").addQuoted("TEXT", QString::fromLatin1(name)).endStatement(true);
    }
    // Closes the inner pane with the images. The END pair further down closes the message pane and
    // then the scrolling pane around both.
    text.add("END\n");
    text.add("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT MEDIUM VINDENT 3").endStatement();
    text.add("STATIC VINDENT 3").addQuoted("NAME", "errMsg").addQuoted("TEXT", "no icons found").endStatement();
    text.add("END\nEND\n");
    const int ok[4] = {1, -1, -1, -1};
    text.addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor());
    text.add("END\nEND\nEND\n");
    return text;
}

QString toolBarScreen()
{
    // The menu has the single item "dummy", and all six tool buttons use that name, so
    // checkWindowParts finds an action for each of them. They differ only in picture and text.
    s3LayoutText bars;
    bars.beginDialog("Toolbar-Test", "Toolbar-Test", "GRID_LAYOUT 1 NOMARGINS NOVERTSPACING");
    bars.add("MENU").addQuoted("NAME", "TOP").endStatement();
    bars.add("ITEM").addQuoted("NAME", "dummy").endStatement();
    s3LayoutTextWriter::writeEnd(bars);
    // Two bars rather than one, so that the row shift of the native look is more than 1 and the
    // search for buttons has several bars to visit.
    for (int bar = 0; bar < 2; ++bar) {
        bars.add("TOOLBAR LARGEBUTTONS NOBORDER FILL_HORIZONTAL HINDENT NONE").endStatement();
        for (const char* name : {"save", "open", "print"})
            bars.add("TOOLBUTTON")
                .addQuoted("RESOURCE", QStringLiteral("toolbar:") + name)
                .addQuoted("NAME", QStringLiteral("dummy"))
                .addQuoted("TEXT", QString::fromLatin1(name))
                .endStatement();
        s3LayoutTextWriter::writeEnd(bars);
    }
    s3LayoutTextWriter::writeCentralPane(bars);
    bars.beginPane(0, "paneContainerAll", 1, "FILL_BOTH", false).add(" NOMARGINS NOAUTOSCROLL").endStatement();
    const int ok[4] = {1, -1, -1, -1};
    bars.addButtonPane(1, ok, 1, Qt::AlignHCenter, true, QColor());
    bars.add("END\nEND\nEND\n");
    return bars;
}

// One layout with the name that failures are reported under.
struct Case
{
    const char* name;
    QString text;
    // Filled in by position: the first entry replaces ${1}. Empty for texts that come complete
    // from a writer.
    QStringList variables;
};

QVector<Case> layoutCases()
{
    // A pane and not a whole dialog; readMultiString puts the window around it. Each row fills the
    // three columns: a label of 1 and a field of 2, or for the help rows a label of 2 and a field
    // of 1.
    const QString properties =
        "PANE ID 0 NAME \"fields\" GRID_LAYOUT 3 FILL_BOTH NOAUTOSCROLL;\n"
        "GRIDSPACE VINDENT 11;\nNEWLINE;\n"
        "STATIC TEXT \"Ordner\";\n"
        "EDIT DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL READONLY NAME \"EditParentFolder\" TEXT \"a\";\n"
        "NEWLINE;\nSTATIC TEXT \"Name\";\n"
        "EDIT DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL NAME \"EditName\" TEXT \"b\";\n"
        "NEWLINE;\nSTATIC TEXT \"Kommando\";\n"
        "EDIT DIM 50 1 ENLARGE HSPAN 2 FILL_HORIZONTAL MAXCHAR 2999 NAME \"EditCmd\" TEXT \"ZEIGE\";\n"
        "NEWLINE;\nSTATIC HSPAN 2 VINDENT 10 TEXT \"Hilfe\";\n"
        "EDIT DIM 25 1 ENLARGE MAXCHAR 80 FILL_HORIZONTAL VINDENT 10 NAME \"EditHelp\" TEXT \"\";\n"
        "NEWLINE;\nSTATIC HSPAN 2 TEXT \"Kundenhilfe\";\n"
        "EDIT DIM 25 1 ENLARGE MAXCHAR 80 FILL_HORIZONTAL NAME \"EditHelpCust\" TEXT \"\";\n"
        "NEWLINE;\nNEWLINE;\nGRIDSPACE VINDENT 4;\nEND\n";
    const QString find = "PANE ID 0 NAME \"f\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                         "STATIC VINDENT 7 TEXT \"Suchen nach\";\nNEWLINE;\n"
                         "EDIT DIM 40 1 VINDENT 5 ENLARGE MAXCHAR 80 FILL_HORIZONTAL NAME \"EditPattern\" TEXT \"x\";\n"
                         "NEWLINE;\nCHECKBOX VINDENT 5 NAME \"CheckBoxCompareBoth\" SELECTED TEXT \"beide\";\nEND\n";
    // The first label spans to the end of its row, so the next one starts a new row without a
    // NEWLINE. The text also holds a line break, an empty pane name and a password field.
    const QString authentication = "PANE ID 0 NAME \"\" GRID_LAYOUT 2 FILL_BOTH NOVERTSPACING NOAUTOSCROLL;\n"
                                   "STATIC HSPAN END VINDENT 10 TEXT \"Anmeldung bei host\nBitte\";\n"
                                   "STATIC VINDENT 15 TEXT \"Benutzer\";\n"
                                   "EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 15 NAME \"user\";\nNEWLINE;\n"
                                   "STATIC VINDENT 3 TEXT \"Passwort\";\n"
                                   "EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 3 NAME \"password\" PASSWORD;\n"
                                   "NEWLINE;\nNEWLINE;\nGRIDSPACE VINDENT 10;\nEND\n";
    // Three kinds of row: a plain one, one with the first flag set and one with the second. The
    // last gives a single text for two columns, so short rows are covered too.
    QList<s3DialogLayouts::ListRow> rows;
    rows.append({{"4711", "Meier"}, false, false});
    rows.append({{"4712", "Huber"}, true, false});
    rows.append({{"Summe"}, false, true});
    // Some variables hold pieces of layout instead of plain text: the last one of about.lay is a
    // STATIC statement, that of webinfo.lay two ITEMs, and that of downloaddialog.lay a COLOR
    // attribute.
    return {
        {"search.lay", resource(":/layouts/search.lay"), {"Suchen", "Suchbegriff", "OK", "Abbrechen", "Optionen", "Suchen in", "Ganzes Wort", "Gross/klein", "Ab Zeile"}},
        {"about.lay", resource(":/layouts/about.lay"), {"Info", ":/corporate/corporate/guiabout.png", "Vozu", "Version 1", "Server", "Client", "Id", "Windows", "User", "host", "client", "4711", "C:\\Windows", "-----", "STATIC HSPAN END VINDENT 3 TEXT \"Legal\";"}},
        {"webinfo.lay", resource(":/layouts/webinfo.lay"), {"Info", "Seite", "Typ", "text/html", "Codierung", "UTF-8", "Datum", "heute", "Meta", "Name", "Inhalt", "ITEM TEXT \"URL\nhttp://x\";ITEM TEXT \"author\nme\";"}},
        {"downloaddialog.lay", resource(":/layouts/downloaddialog.lay"), {"Download", "Datei", "a.pdf", "Quelle", "http://x/a.pdf", "Ziel", "/tmp/a.pdf", "Oeffnen", "Ordner", "Abbrechen", " COLOR 1 2 3"}},
        {"testoutput.lay", resource(":/layouts/testoutput.lay"), {}},
        {"progress window", s3DialogLayouts::progressWindow("Bitte warten", QColor(250, 250, 250), QColor(230, 230, 230)), {}},
        {"message box", s3DialogLayouts::messageBox("Frage", "Weiter buchen?\nDer Beleg ist offen.", "IDI_QUESTION", QPixmap(), 3, 24, 2), {}},
        {"read string", s3DialogLayouts::readMultiString("Eingabe", s3DialogLayouts::readStringFields("Name", "Meier", 1, 30, 80, false, false), false), {}},
        {"read string, several lines, read-only",
         s3DialogLayouts::readMultiString("Text",
                                          s3DialogLayouts::readStringFields("Text", "a\nb", 4, 40, 2999, false, true),
                                          true),
         {}},
        {"properties", s3DialogLayouts::readMultiString("Eigenschaften", properties, false), {}},
        {"find", s3DialogLayouts::readMultiString("Suchen", find, false), {}},
        {"authentication", s3DialogLayouts::readMultiString("Anmeldung", authentication, false), {}},
        {"list dialog", s3DialogLayouts::listBox("Auswahl", {"Nr", "Name"}, {true, false}, rows, true, false, 30, 3), {}},
        {"list dialog, read-only", s3DialogLayouts::listBox("Liste", {"Name"}, {false}, rows, false, true, 20, 3), {}},
        {"calendar", s3DialogLayouts::calendar("Datum", "Heute: 1.1.2024"), {}},
        {"icon screen", iconScreen(), {}},
        {"tool bar screen", toolBarScreen(), {}},
    };
}

class GeneratorBuild : public ::testing::TestWithParam<Look>
{
protected:
    Look look() const { return GetParam(); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorBuild, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// One test per look goes through all the cases. A failed ASSERT returns from checkBuilds only, so
// the remaining layouts are still built, and the trace tells which one failed.
TEST_P(GeneratorBuild, EveryKnownLayoutBuildsWithItsKindsNamesTextsItemsAndCells)
{
    for (const Case& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        checkBuilds(c.text, c.variables, look());
    }
}

// The table's order is checked where it is built; here, that a kind made in
// one look is made in the other too (a missing maker would fail only there).
TEST(GeneratorMakers, EveryKindIsMadeInBothLooksOrInNeither)
{
    // The table is indexed by the kind's number. Comparing the two null tests lets a kind without
    // any maker pass and fails one that has a maker in a single look.
    const s3KindMakers* table = s3LayoutMakerTable();
    for (int i = 0; i < s3LayoutKindCount; ++i) {
        SCOPED_TRACE(s3LayoutKindName(s3LayoutKind(i)));
        EXPECT_EQ(table[i].qt == nullptr, table[i].native == nullptr);
    }
}
