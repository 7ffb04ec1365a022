// List boxes in both looks: columns and rows, selection rules, searching,
// what real clicks report, and keeping the user's marks across a reload.
#include "frame_support.h"

#include "widget/list/s3listbox.h"
#include "widget/list/s3listboxwin.h"

#include <platform/qtwindow.h>

#include <QAbstractItemView>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "../../../support/testsupport.h"

namespace {

// One vector for the whole process, because the model is created inside SetUp and the tests have
// no pointer to it. It outlives each frame, so SetUp has to empty it.
std::vector<int>& returns()
{
    static std::vector<int> events;
    return events;
}

// The screen's side: the Return events its window sends.
class ReturnModel : public s3EventModel
{
public:
    // Other event types are dropped, so the size of the vector is the number of Returns sent.
    void recvEvent(s3Event& event) override
    {
        if (event.type() == s3EventReturn)
            returns().push_back(event.type());
    }
};

// Each TEST_P body runs once per look against a fresh frame. Expectations that differ between the
// looks branch on native().
class ListTest : public ::testing::TestWithParam<Look>
{
public:
    void SetUp() override
    {
        returns().clear();
        frame = makeBoundFrame(GetParam(), new ReturnModel, QRect(100, 100, 420, 380));
    }
    void TearDown() override
    {
        // The tests never delete their lists themselves; they are created with this frame as their
        // parent.
        delete frame;
    }
    bool native() const { return GetParam() == Look::Native; }

    // Builds the list class of the current look with three columns. A row is one string whose
    // cells are separated by newlines, in the order in which the columns were added.
    s3ListBox* makeList(bool multi, const QStringList& rows, bool show = true)
    {
        const QRect rect(10, 10, 380, 300);
        s3ListBox* list = native() ? new s3ListBoxWin(frame, rect, multi, false, false) : new s3ListBox(frame, rect, multi, false, false);
        list->addColumn(QStringLiteral("Name"), false);
        list->addColumn(QStringLiteral("Betrag"), true);
        list->addColumn(QStringLiteral("Ort"), false);
        for (const QString& row : rows)
            list->addRow(row, false, false);
        if (show)
            list->show();
        return list;
    }
    // The widget under the mouse and where a row is in it.
    QWidget* mouseWidget(s3ListBox* list) const
    {
        // An item view takes its mouse events on the viewport, not on the outer widget, so the
        // native control is looked up through its window handle and its viewport is used.
        if (native())
            return qobject_cast<QAbstractItemView*>(QControlFromWindow(hwndOf(list)))->viewport();
        return list->viewport();
    }
    QPoint rowCenter(s3ListBox* list, int row) const
    {
        // LB_GETITEMRECT answers in client coordinates of the list. The rectangle starts zeroed,
        // so a message that fills in nothing gives the point (0, 0) instead of a random one.
        if (native()) {
            RECT r{};
            SendMessageW(hwndOf(list), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
            return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        // visualItemRect is relative to the viewport, the same widget that mouseWidget returns, so
        // the point can be used for a click as it is.
        return list->visualItemRect(list->topLevelItem(row)).center();
    }

    s3DocWindow* frame = nullptr;
};

// The tests refer to these rows by index (Meier 0, Bauer 3, Otto 7) and count eight of them, so a
// new or moved row changes their expectations. Zander has an empty amount between its two
// newlines.
const QStringList kRows = {QStringLiteral("Meier\n12,50\nBonn"), QStringLiteral("Albers\n3,00\nKoeln"),
                           QStringLiteral("Zander\n\nBerlin"), QStringLiteral("Bauer\n1.200,00\nMainz"),
                           QStringLiteral("Kunz\n7,10\nTrier"), QStringLiteral("Weber\n0,99\nAachen"),
                           QStringLiteral("Schulz\n45,00\nEssen"), QStringLiteral("Otto\n8,00\nUlm")};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ListTest, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ListTest, MarksAreSetMovedAndSearchedByTheListRules)
{
    s3ListBox* list = makeList(true, kRows);
    EXPECT_EQ(list->rowCount(), 8);
    // Out of range, or no row at all: nothing is marked.
    EXPECT_FALSE(list->setRowSelected(8, true));
    EXPECT_FALSE(list->setRowSelected(-1, true));
    EXPECT_TRUE(list->selectedRows().isEmpty());
    for (int row : {1, 4, 7})
        EXPECT_TRUE(list->setRowSelected(row, true));
    EXPECT_EQ(list->selectedRows(), (QVector<int>{1, 4, 7}));
    list->setCurrentRow(4);
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(list->selectedRows(), (QVector<int>{1, 4, 7})) << "moving the current row keeps the marks";
    struct Case
    {
        int from;
        bool forward;
        int expected;
    };
    // With marks on 1, 4 and 7 and the current row on 4, a start of -1 gives the neighbours of the
    // current row: 7 forward, 1 backward. The last two cases wrap: 7 forward to 1, and 1 backward
    // to 7.
    const Case steps[] = {{-1, true, 7}, {-1, false, 1}, {7, true, 1}, {1, false, 7}};
    for (const Case& c : steps) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forward ? " forward" : " backward"));
        EXPECT_EQ(list->nextSelectedRow(c.from, c.forward, false), c.expected);
    }
    // Case-insensitive, from the start row on, wrapping around.
    EXPECT_EQ(list->findRow(QStringLiteral("bau"), 0, true), 3);
    // Rows 5 to 7 do not match, so the search goes on at row 0.
    EXPECT_EQ(list->findRow(QStringLiteral("MEIER"), 5, true), 0);
    // A start row past the end is no error: 99 with eight rows still finds Ulm in row 7.
    EXPECT_EQ(list->findRow(QStringLiteral("ulm"), 99, false), 7);
    EXPECT_EQ(list->findRow(QStringLiteral("nirgends"), 2, true), -1);
    // Unlike findRow above, the caller decides here whether case matters.
    EXPECT_TRUE(list->rowContains(2, QStringLiteral("Berlin"), Qt::CaseSensitive));
    EXPECT_FALSE(list->rowContains(2, QStringLiteral("berlin"), Qt::CaseSensitive));

    // One row at a time: deselecting clears whatever row is given.
    s3ListBox* single = makeList(false, kRows);
    EXPECT_TRUE(single->setRowSelected(2, true));
    EXPECT_EQ(single->selectedRows(), (QVector<int>{2}));
    // Row 2 holds the mark and row 5 does not, yet the call succeeds and row 2 loses its mark.
    EXPECT_TRUE(single->setRowSelected(5, false));
    EXPECT_TRUE(single->selectedRows().isEmpty());
}

TEST_P(ListTest, ClicksReportTheSelectionAndDoubleClicksActLikeReturn)
{
    s3ListBox* list = makeList(false, kRows);
    QSignalSpy changed(list, &s3ListBox::currentItemChanged);
    list->setRowSelected(0, true);
    // The native control tells only the user's changes.
    EXPECT_EQ(changed.count(), native() ? 0 : 1);
    // Forgets what the call from code reported, so both looks count the user's click from zero.
    changed.clear();
    QTest::mouseClick(mouseWidget(list), Qt::LeftButton, Qt::NoModifier, rowCenter(list, 3));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list->selectedRows(), (QVector<int>{3}));
    QWidget* w = mouseWidget(list);
    const QPoint at = rowCenter(list, 5);
    // The four events follow the order of a user's double click: press, release, double click,
    // release. Just one Return may come of them, so the first click alone must not send one.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(returns().size(), 1u);
    // Below the last row a double click does nothing.
    returns().clear();
    // Five pixels above the lower edge lies below the eighth row only while the list is taller
    // than its rows; more rows or a smaller list would make this hit a row.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, w->height() - 5));
    EXPECT_TRUE(returns().empty());
}

TEST_P(ListTest, TheUsersMarksSurviveWhenTheListIsShownAgain)
{
    s3ListBox* list = makeList(true, kRows);
    list->setRowSelected(2, true);
    // A plain click in a list with multiple selection adds row 6 and leaves the mark that code put
    // on row 2.
    QTest::mouseClick(mouseWidget(list), Qt::LeftButton, Qt::NoModifier, rowCenter(list, 6));
    EXPECT_EQ(list->selectedRows(), (QVector<int>{2, 6}));
    list->hide();
    list->show();
    EXPECT_EQ(list->selectedRows(), (QVector<int>{2, 6}));
    // A row added while the list is shown appears, and the marks stay.
    list->addRow(QStringLiteral("Neu\n1,00\nHamm"), false, false);
    // The new row may arrive with a delay, so the search is repeated until it finds index 8, the
    // place after the eight first rows. The checks below depend on it, hence the ASSERT.
    ASSERT_TRUE(waitFor([&] { return list->findRow(QStringLiteral("Hamm"), 0, true) == 8; }));
    EXPECT_EQ(list->rowCount(), 9);
    EXPECT_EQ(list->selectedRows(), (QVector<int>{2, 6}));
}

TEST(ListNativeTest, ColumnsLineUpAtTabStopsWithRightAlignedNumbers)
{
    s3DocWindow* frame = makeFrame(Look::Native);
    auto* list = new s3ListBoxWin(frame, QRect(10, 10, 380, 200), false, false, false);
    list->addColumn(QStringLiteral("Name"), false);
    list->addColumn(QStringLiteral("Betrag"), true);
    list->addRow(QStringLiteral("Meier\n 12,50 "), false, false);
    list->addRow(QStringLiteral("Albers\n1.200,00"), false, false);
    list->addRow(QStringLiteral("Nur eine Spalte\nweg"), false, true);
    list->show();
    // Two columns need a single tab stop, since the first column starts at the edge.
    ASSERT_EQ(list->tabStops().size(), 1);
    // A row object built by hand with the same text as the added one; rowText formats it with the
    // list's columns and widths.
    const s3ListBoxRow first(QStringLiteral("Meier\n 12,50 "), false, false);
    const s3String text = list->rowText(first);
    // Trimmed, then blanks in front up to just short of the widest number.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Meier\t ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("12,50")));
    // This is the widest number, so no blank stands between the tab and the text.
    EXPECT_EQ(list->rowText(s3ListBoxRow(QStringLiteral("Albers\n1.200,00"), false, false)), QStringLiteral("Albers\t1.200,00"));
    // With the last argument true, only the text before the newline is kept and there is no tab.
    EXPECT_EQ(list->rowText(s3ListBoxRow(QStringLiteral("Nur eine Spalte\nweg"), false, true)), QStringLiteral("Nur eine Spalte"));
    delete frame;
}
