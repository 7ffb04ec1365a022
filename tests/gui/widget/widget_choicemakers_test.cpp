// The layout's trees, list boxes and combo boxes built by their makers in
// both looks, and a picture of them on a form for a person to look at.
#include "frame_support.h"

#include "layout/maskparser.h"
#include "widget/combo/s3comboboxmakers.h"
#include "widget/combo/s3comboboxwin.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/list/s3listboxmakers.h"
#include "widget/list/s3listboxwin.h"
#include "widget/tree/s3treemakers.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"
#include "widget/s3widgetdataitem.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "../../support/testsupport.h"

namespace {

// The tree has four columns and the list box two. The \n inside an ITEM text is a real newline and
// parts the cells, so "Bonn\n12,50" fills Ort with Bonn and Betrag with 12,50.
const char* const kLayout = "DIALOG ID 0 NAME \"kunden\" TEXT \"Kunden\" GRID_LAYOUT 2;\n"
                            "TREE NAME \"befehle\" LINESATROOT;\n"
                            "COLUMN NAME \"tbaumstufe\"; COLUMN NAME \"tstatus\"; COLUMN NAME \"ttext\"; COLUMN NAME \"frei\";\n"
                            "END\n"
                            "LISTBOX NAME \"orte\" MULTISELECT;\n"
                            "COLUMN TEXT \"Ort\"; COLUMN TEXT \"Betrag\" RIGHT;\n"
                            "ITEM TEXT \"Bonn\n12,50\"; ITEM TEXT \"Ulm\n3,00\" SELECTED;\n"
                            "END\n"
                            "COMBOBOX NAME \"land\" EDITABLE READONLY;\n"
                            "END\n";

// Searches depth first and tests the root before its children, so the first match in layout order
// wins. The result points into the tree under root and stays valid only as long as that tree does.
// It is null when no element has the kind, and the callers below dereference it unchecked, so
// kLayout must hold each kind they ask for.
const s3LayoutElement* find(const s3LayoutElement& root, s3LayoutKind kind)
{
    if (root.kind == kind)
        return &root;
    for (const s3LayoutElement& child : root.children)
        if (const s3LayoutElement* found = find(child, kind))
            return found;
    return nullptr;
}

class ChoiceMakersTest : public ::testing::TestWithParam<Look>
{
};

} // namespace

// Runs every TEST_P of the fixture once for each look; the tests read the look back through
// GetParam().
INSTANTIATE_TEST_SUITE_P(BothLooks, ChoiceMakersTest, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ChoiceMakersTest, TreesListsAndComboBoxesComeFromTheLayoutWithTheirAttributes)
{
    const bool native = GetParam() == Look::Native;
    maskParser parser(s3String(QString::fromLatin1(kLayout)), false);
    s3LayoutElement document;
    // This has to stop the test: the elements looked up below exist only after a successful parse.
    // The frame is made afterwards, so nothing is left to delete on this exit.
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    s3DocWindow* frame = makeBoundFrame(GetParam(), new s3EventModel);

    // Both makers share one signature, so the look just picks the function. They return the
    // general widget type, and the dynamic_cast that follows proves that a tree came back.
    s3IWidget* treeWidget = (native ? s3MakeNativeTree : s3MakeQtTree)(*find(document, s3LayoutKind::Tree), frame);
    s3Tree* tree = dynamic_cast<s3Tree*>(treeWidget);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->name(), s3String("befehle"));
    EXPECT_EQ(tree->treeInfoSize(), 4) << "a column without meaning keeps its place";
    // Comparing the two booleans checks both directions: the native look must convert to the
    // native class, and the Qt look must give null.
    EXPECT_EQ(native, s3IWidget::toTreeWin(tree) != nullptr);

    auto* list = dynamic_cast<s3ListBox*>((native ? s3MakeNativeListBox : s3MakeQtListBox)(*find(document, s3LayoutKind::ListBox), frame));
    ASSERT_NE(list, nullptr);
    list->show();
    EXPECT_EQ(list->name(), s3String("orte"));
    EXPECT_TRUE(list->isMultiSelection());
    EXPECT_EQ(list->rowCount(), 2);
    // Rows count from zero: Bonn is row 0, and Ulm, marked SELECTED in the layout, is row 1.
    EXPECT_EQ(list->selectedRows(), QVector<int>{1});

    auto* combo = dynamic_cast<s3ComboBox*>((native ? s3MakeNativeComboBox : s3MakeQtComboBox)(*find(document, s3LayoutKind::ComboBox), frame));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->name(), s3String("land"));
    EXPECT_TRUE(static_cast<s3IWidget*>(combo)->isReadOnly());
    EXPECT_EQ(native, s3IWidget::toComboBoxWin(combo) != nullptr);
    EXPECT_EQ(!native, combo->comboLineEdit() != nullptr) << "the native box has no Qt line edit";
    // The conversion gives null in the Qt look, so the body runs for the native box alone.
    if (s3ComboBoxWin* box = s3IWidget::toComboBoxWin(combo)) {
        EXPECT_NE(box->overlayLineEdit(), nullptr) << "the editable native box types into its overlay line edit";
    }
    delete frame;
}

// A form of each look with a tree, a list box and combo boxes, one of them
// open over the form; saved as choices.<look>.png where WINVYX_SCREENSHOTS
// names a folder.
TEST_P(ChoiceMakersTest, TreeListAndComboBoxesShareAFormAndAListOpensOverIt)
{
    const bool native = GetParam() == Look::Native;
    s3DocWindow* frame = makeBoundFrame(GetParam(), new s3EventModel, QRect(40, 40, 640, 360));
    // The cast gives both branches of the conditional a common type, s3Tree*, to which the
    // s3TreeQt pointer then converts by itself.
    s3Tree* tree = native ? static_cast<s3Tree*>(new s3TreeWin(frame, QRect(10, 10, 250, 300), true))
                          : new s3TreeQt(frame, QRect(10, 10, 250, 300));
    // The order of these calls sets the meaning of the columns: 0 is the level, 1 the status, 2
    // the text. The cells array below must keep the same order.
    for (s3TreeInfo kind : {s3TreeInfo::level, s3TreeInfo::status, s3TreeInfo::text})
        tree->appendTreeInfo(kind);
    // Each row holds its depth and its UTF-8 text, parents before children: "Offene Aufträge" at
    // level 2 lies under "Aufträge" at 1, which lies under "Verkauf" at 0.
    const std::vector<std::pair<int, const char*>> rows = {{0, "Verkauf"}, {1, "Angebote"}, {1, "Auftr\xc3\xa4ge"}, {2, "Offene Auftr\xc3\xa4ge"}, {1, "Rechnungen"}, {0, "Einkauf"}, {1, "Bestellungen"}, {0, "Lager"}};
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row is a node when the next row lies deeper. Verkauf (0) before Angebote (1) is one,
        // Angebote (1) before Aufträge (1) is not. The size test comes first because the last row,
        // Lager, has no successor to read.
        const bool node = r + 1 < rows.size() && rows[r + 1].first > rows[r].first;
        const QString cells[] = {QString::number(rows[r].first), node ? QStringLiteral("+") : QStringLiteral(" "), QString::fromUtf8(rows[r].second)};
        for (int c = 0; c < 3; ++c) {
            // The row goes in through the constructor's last argument, while the column has to be
            // set separately before the item reaches the tree.
            s3WidgetDataItem item(cells[c], s3String(), QColor(), QColor(), false, int(r));
            item.setColumn(c);
            tree->setWidgetData(item);
        }
    }
    tree->show();
    tree->setSelection(2, false);
    s3ListBox* list = native ? new s3ListBoxWin(frame, QRect(270, 50, 350, 260), true, false, false)
                             : new s3ListBox(frame, QRect(270, 50, 350, 260), true, false, false);
    list->addColumn(QStringLiteral("Kunde"), false);
    list->addColumn(QStringLiteral("Umsatz"), true);
    list->addColumn(QStringLiteral("Ort"), false);
    // Each string carries one cell per column, parted by newlines in the order the columns were
    // added: customer, turnover, town.
    for (const char* row : {"Meier GmbH\n12.450,00\nBonn", "Albers KG\n3,00\nK\xc3\xb6ln", "Zander & S\xc3\xb6hne\n980,10\nBerlin",
                            "Bauer AG\n1.200,00\nMainz", "Kunz\n7,10\nTrier"})
        list->addRow(QString::fromUtf8(row), row[0] == 'A', false);
    list->show();
    s3ComboBox* combo = native ? static_cast<s3ComboBox*>(new s3ComboBoxWin(frame, QRect(270, 10, 200, 24), 10, false, false, nullptr, false, false))
                               : new s3ComboBox(frame, QRect(270, 10, 200, 24), 10, false, false, nullptr, false, false);
    combo->setItems({QStringLiteral("Deutschland"), QString::fromUtf8("\xc3\x96sterreich"), QStringLiteral("Schweiz"), QStringLiteral("Niederlande")});
    combo->setCurrentItem(0);
    combo->show();
    // Beside it an editable box with a typed text and a read-only one.
    const auto makeCombo = [&](const QRect& rect, bool editable, bool readOnly) {
        s3ComboBox* box = native ? static_cast<s3ComboBox*>(new s3ComboBoxWin(frame, rect, 10, editable, false, nullptr, readOnly, false))
                                 : new s3ComboBox(frame, rect, 10, editable, false, nullptr, readOnly, false);
        box->setItems({QStringLiteral("Bonn"), QString::fromUtf8("K\xc3\xb6ln")});
        box->show();
        return box;
    };
    s3ComboBox* editable = makeCombo(QRect(10, 320, 120, 24), true, false);
    // The native box has no Qt line edit, so its text goes into the overlay line edit. The text is
    // not among the items, which shows typed text apart from a chosen entry.
    if (s3ComboBoxWin* box = s3IWidget::toComboBoxWin(editable))
        static_cast<s3IWidget*>(box->overlayLineEdit())->setText(s3String("Ulm (getippt)"));
    else
        editable->setEditText(QStringLiteral("Ulm (getippt)"));
    makeCombo(QRect(140, 320, 120, 24), false, true)->setCurrentItem(1);
    // On a display the list opens over a form the screen shows, and shows itself.
    const auto allShown = [] {
        // Hidden windows are passed over; a visible one that is not yet exposed keeps the wait
        // going. The window list is read anew at each call, so a window opened since the last poll
        // counts too.
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && !window->isExposed())
                return false;
        return true;
    };
    ASSERT_TRUE(waitFor(allShown));
    combo->showPopup();
    ASSERT_TRUE(waitFor([&] { return combo->isPopupVisible() && allShown(); }));
    // The picture has to be taken between showPopup and hidePopup, or the open list would be
    // missing from it.
    screenshot(frame, native ? "choices.native.png" : "choices.Qt.png");
    combo->hidePopup();
    EXPECT_FALSE(combo->isPopupVisible());
    EXPECT_EQ(combo->currentItem(), 0) << "opening and closing the list chooses nothing";
    delete frame;
}
