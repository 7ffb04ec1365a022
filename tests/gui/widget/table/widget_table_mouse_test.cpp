// What the clerk's mouse starts on the order table, in both looks, through the
// window's own mouse events: drags from row labels, the corner, headings and
// cells with what they carry; the context menu at the clicked cell or below
// the current one; the first cell after the columns changed; a double click on
// a heading's edge fitting the column; and the tip of a cut text under the
// resting mouse.
#include "table_fixture.h"

#include "menu/s3popupmenu.h"
#include "widget/table/s3tableheaderview.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/tooltip/s3tooltipwin.h"

#include "../../../support/scripteddrag.h"
#include "../../../support/testsupport.h"

#include <core/s3messagedictionary.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>

#include <QHeaderView>
#include <QRubberBand>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

#include <optional>

namespace {

class TableMouse : public TableLooks
{
protected:
    void SetUp() override
    {
        TableLooks::SetUp();
        if (HasFatalFailure())
            return;
        sendRows({{"Schraube", "10", false, "Nord", "4711"},
                  {"Mutter", "20", true, "Sued", "0815"},
                  {"", "30", false, "Hafen", "1234"}});
        table->showLabelColumn(true, false);
        focusTable();
        table->setCurrentCell(0, Article);
        QApplication::processEvents();
    }
    QWidget* top() const { return shownWidget(frame)->window(); }
    QWindow* window() const { return top()->windowHandle(); }
    QPoint inWindow(const QPoint& global) const { return top()->mapFromGlobal(global); }
    // The middle of a cell, a heading (row -4), a label (column -5) or the
    // corner, on the screen.
    QPoint centreOf(int row, int column) const
    {
        if (s3TableView* v = view()) {
            QHeaderView* headings = v->horizontalHeader();
            QHeaderView* labels = v->verticalHeader();
            if (row == s3TableCell::HeadingRow && column == s3TableCell::LabelColumn) {
                QWidget* corner = v->findChild<QAbstractButton*>();
                return corner ? corner->mapToGlobal(corner->rect().center()) : QPoint();
            }
            if (row == s3TableCell::HeadingRow)
                return headings->viewport()->mapToGlobal(
                    QPoint(headings->sectionViewportPosition(column) + headings->sectionSize(column) / 2, headings->height() / 2));
            if (column == s3TableCell::LabelColumn)
                return labels->viewport()->mapToGlobal(
                    QPoint(labels->width() / 2, labels->sectionViewportPosition(row) + labels->sectionSize(row) / 2));
            return table->cellRect(s3TableCell(table, row, column)).center();
        }
        if (row == s3TableCell::HeadingRow && column == s3TableCell::LabelColumn) {
            const QRect heading = table->cellRect(s3TableCell(table, row, Article));
            const QRect label = table->cellRect(s3TableCell(table, 0, column));
            return QPoint(label.center().x(), heading.center().y());
        }
        return table->cellRect(s3TableCell(table, row, column)).center();
    }
    void clickAt(const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window(), button, Qt::NoModifier, inWindow(global));
        QApplication::processEvents();
    }
    // Presses the left button at a point, moves it past the drag distance and
    // lets go, as a person drags; what was dragged, if anything.
    std::optional<s3DragContent> dragFrom(const QPoint& global, QString* status)
    {
        std::optional<s3DragContent> seen;
        ScriptedDrag drag([&](ScriptedDrag& d) {
            seen.emplace(d.mimeData());
            *status = frame->statusHint();
            return Qt::IgnoreAction;
        });
        const QPoint from = inWindow(global);
        const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 6);
        bool moved = false;
        // The native table waits for the move inside the press.
        QTimer::singleShot(0, window(), [&] {
            QTest::mouseMove(window(), to);
            moved = true;
        });
        QCursor::setPos(global);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        waitFor([&] { return moved; });
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        return seen;
    }
    // Rests the mouse on a point; the tip the table shows there, empty when
    // none.
    QString shownTip(const QPoint& global)
    {
        QCursor::setPos(global);
        QTest::mouseMove(window(), inWindow(global));
        QApplication::processEvents();
        if (s3TableView* v = view()) {
            QToolTip::hideText();
            waitFor([] { return !QToolTip::isVisible(); });
            QHelpEvent rest(QEvent::ToolTip, v->viewport()->mapFromGlobal(global), global);
            QApplication::sendEvent(v->viewport(), &rest);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        }
        s3TableBaseWin* grid = table->toTableWin()->dataTable();
        s3ToolTipWin* tip = grid ? grid->tipWindow() : nullptr;
        // The grid hears the resting mouse as the window system moves it.
        QWidget* gridWidget = input();
        const QPoint local = gridWidget->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gridWidget, &move);
        if (!tip || !tip->hasTool(grid, table->toTableWin()))
            return QString();
        const HWND tipWindow = tip->winHWnd();
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        if (!waitFor([&] { return SendMessageW(tipWindow, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0; }))
            return QString();
        wchar_t text[256] = {};
        info.lpszText = text;
        SendMessageW(tipWindow, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
        return QString::fromWCharArray(text);
    }
};

// The Qt look's own behaviour (the grid control resizes its columns itself).
class TableMouseQtLook : public TableMouse
{
};

TEST_P(TableMouse, DragsCarryTheMarkedRowsTheHeadingsAColumnOrACellAndStartOnlyWhereTheyMay)
{
    struct Case
    {
        const char* what;
        int row;
        int column;
        QList<int> markedRows;
        bool cornerClicked; // the clerk marked every row through the corner first
        const char* kind;   // null: no drag
        QString text;       // null: the marked rows as the table gives them
        int status;
    } cases[] = {
        {"label of a marked row", 1, s3TableCell::LabelColumn, {0, 1}, false, "DRAG_LINES", QString(), 5180},
        // Pressing the label of a row not marked marks it alone first.
        {"label of a row not marked", 2, s3TableCell::LabelColumn, {0}, false, "DRAG_LINES", QString(), 5180},
        {"corner, no row marked", s3TableCell::HeadingRow, s3TableCell::LabelColumn, {}, false, "DRAG_HEADINGS", QStringLiteral("Artikel\tMenge\tGeliefert\tLager\tPIN\n"), 5186},
        {"corner, every row marked", s3TableCell::HeadingRow, s3TableCell::LabelColumn, {}, true, "DRAG_LINES", QString(), 5180},
        {"heading", s3TableCell::HeadingRow, Quantity, {}, false, "DRAG_COLUMN", QStringLiteral("Menge"), 7794},
        {"text cell", 1, Article, {}, false, "DRAG_CELL", QStringLiteral("Mutter"), 5185},
        {"empty text cell", 2, Article, {}, false, nullptr, QString(), 0},
        {"check-box cell", 1, Delivered, {}, false, nullptr, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table->unmarkAllRows();
        table->unmarkAllColumns();
        for (int r : c.markedRows)
            table->setRowMarks(r, r, true, false, false);
        if (c.cornerClicked) {
            clickAt(centreOf(s3TableCell::HeadingRow, s3TableCell::LabelColumn));
            ASSERT_TRUE(table->isCornerMarked());
        }
        QApplication::processEvents();
        QString status;
        const std::optional<s3DragContent> dragged = dragFrom(centreOf(c.row, c.column), &status);
        if (!c.kind) {
            EXPECT_FALSE(dragged.has_value()) << dragged->dragAction().toStdString();
            continue;
        }
        ASSERT_TRUE(dragged.has_value());
        EXPECT_EQ(dragged->dragAction(), QLatin1String(c.kind));
        EXPECT_EQ(dragged->text(), c.text.isNull() ? QString(table->markedRowsContent(nullptr)) : c.text);
        EXPECT_FALSE(dragged->text().contains(QStringLiteral("0815"))) << "the PIN never travels";
        EXPECT_EQ(status, s3GetMessageText(c.status)) << "the window says what is dragged";
        if (c.row >= 0 && c.column >= 0) {
            EXPECT_EQ(dragged->rowIndex(), c.row);
            EXPECT_EQ(dragged->logicalColumnIndex(), c.column);
        }
        if (c.row == s3TableCell::HeadingRow && c.column >= 0) {
            EXPECT_TRUE(table->isColumnMarked(c.column)) << "a dragged heading's column is marked";
        }
        if (c.row >= 0 && c.column == s3TableCell::LabelColumn) {
            EXPECT_TRUE(table->isRowMarked(c.row));
        }
    }
}

TEST_P(TableMouse, TheContextMenuOpensAtTheClickedCellOrBelowTheMiddleOfTheCurrentOne)
{
    QList<QPoint> shownAt;
    s3PopupMenu::setShowHook([&shownAt](QMenu* menu) {
        shownAt << menu->pos();
        menu->close();
    });
    struct Unhook
    {
        ~Unhook() { s3PopupMenu::setShowHook({}); }
    } unhook;
    struct Case
    {
        const char* what;
        int row;
        int column;
        int currentRow; // the current cell afterwards
        int currentColumn;
    } cases[] = {
        {"data cell", 1, Article, 1, Article},
        {"heading", s3TableCell::HeadingRow, Quantity, 1, Quantity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shownAt.clear();
        const QPoint at = centreOf(c.row, c.column);
        QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, inWindow(at));
        ASSERT_TRUE(waitFor([&] { return !shownAt.isEmpty(); }));
        EXPECT_EQ(shownAt.first(), at);
        EXPECT_EQ(current().row(), c.currentRow);
        EXPECT_EQ(current().column(), c.currentColumn);
        EXPECT_EQ(table->contextMenuCell().row(), c.row);
        EXPECT_EQ(table->contextMenuCell().column(), c.column);
    }
    // From the keyboard: below the middle of the current cell.
    table->setCurrentCell(0, Article);
    focusTable();
    shownAt.clear();
    key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return !shownAt.isEmpty(); }));
    const QRect cell = table->cellRect(s3TableCell(table, 0, Article));
    EXPECT_EQ(shownAt.first(), QPoint(cell.left() + cell.width() / 2, cell.top() + cell.height()));
    EXPECT_EQ(table->contextMenuCell().row(), 0);
    EXPECT_EQ(table->contextMenuCell().column(), Article);
}

TEST_P(TableMouse, TheFirstCellIsTheFirstColumnInTheClerksOrderScrolledIntoView)
{
    struct Case
    {
        const char* what;
        int insertBefore; // the column moved goes before this one (-1: to the end)
        int moved;        // -1: none
        int first;
    } cases[] = {
        {"as laid out", -1, -1, Article},
        {"the first column moved to the end", -1, Article, Quantity},
        {"a column moved to the front", Quantity, Store, Store},
    };
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.moved >= 0) {
            ASSERT_TRUE(table->moveColumn(c.insertBefore, c.moved, false));
        }
        table->setCurrentCell(2, Pin);
        QApplication::processEvents();
        ASSERT_EQ(current().column(), Pin);
        table->goToFirstCell();
        QApplication::processEvents();
        EXPECT_EQ(current().row(), 0);
        EXPECT_EQ(current().column(), c.first);
        EXPECT_EQ(table->firstVisibleColumn(), c.first) << "scrolled to the left edge";
    }
}

TEST_P(TableMouse, ADoubleClickOnAHeadingsEdgeFitsTheColumnToItsTexts)
{
    sendRows({{"Sechskantschraube M12 x 80", "1200", true, "Nord", ""}});
    table->setColumnWidth(Article, 30);
    QApplication::processEvents();
    QPoint edge;
    if (view()) {
        QHeaderView* headings = view()->horizontalHeader();
        edge = headings->viewport()->mapToGlobal(
            QPoint(headings->sectionViewportPosition(Article) + headings->sectionSize(Article) - 1, headings->height() / 2));
    } else {
        const QRect heading = table->cellRect(s3TableCell(table, s3TableCell::HeadingRow, Article));
        edge = QPoint(heading.right(), heading.center().y());
    }
    QWidget* target = view() ? view()->horizontalHeader()->viewport() : input();
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(edge));
    QApplication::processEvents();
    const QFontMetrics cells(table->cellFont());
    EXPECT_EQ(table->columnWidth(Article), cells.horizontalAdvance(QStringLiteral("Sechskantschraube M12 x 80")) + table->cellPadding());
    EXPECT_EQ(table->columnWidth(Quantity), table->column(Quantity)->m_width) << "the neighbour keeps its width";
}

// A heading's edge dragged to the left: the rule follows the mouse, but a
// move inside the minimum width puts the pointer back on it, and the release
// there gives the column that width (twice the grip margin). Nothing changes
// before the release.
TEST_P(TableMouseQtLook, AColumnDraggedNarrowByItsEdgeStopsAtTheMinimumWidth)
{
    ASSERT_NE(view(), nullptr);
    auto* headings = qobject_cast<s3TableHeaderView*>(view()->horizontalHeader());
    ASSERT_NE(headings, nullptr);
    const int minimum = headings->minimumResizeWidth();
    ASSERT_GT(minimum, 2);
    table->setColumnWidth(Article, 120);
    QApplication::processEvents();
    const int left = headings->sectionViewportPosition(Article);
    const int y = headings->height() / 2;
    const auto global = [&](int x) { return headings->viewport()->mapToGlobal(QPoint(x, y)); };
    const int edge = left + headings->sectionSize(Article) - 2;
    ASSERT_EQ(headings->columnGridLineAt(edge), Article) << "pressed inside the grip";

    QCursor::setPos(global(edge));
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, inWindow(global(edge)));
    ASSERT_TRUE(headings->isResizeActive());
    // Wider first: the rule stands where the mouse is.
    QTest::mouseMove(window(), inWindow(global(left + 60)));
    QRubberBand* rule = view()->findChild<QRubberBand*>();
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(waitFor([&] { return rule->isVisible() && rule->x() == view()->mapFromGlobal(global(left + 60)).x(); }));
    // Then into the minimum width: the pointer goes back to its end.
    QTest::mouseMove(window(), inWindow(global(left + 1)));
    const QPoint stop = global(left + minimum - 1);
    EXPECT_TRUE(waitFor([&] { return QCursor::pos().x() == stop.x(); })) << QCursor::pos().x() << " " << stop.x();
    EXPECT_EQ(table->columnWidth(Article), 120) << "only the release sets the width";
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, inWindow(QPoint(QCursor::pos().x(), stop.y())));
    QApplication::processEvents();
    EXPECT_FALSE(headings->isResizeActive());
    EXPECT_FALSE(rule->isVisible());
    EXPECT_EQ(table->columnWidth(Article), minimum);
}

TEST_P(TableMouse, TheRestingMouseShowsTheWholeTextOfACutCellOnly)
{
    // The clerk's options as they start: table tips on.
    const bool tips = glob::userOptions()->useTableToolTips;
    glob::userOptions()->useTableToolTips = true;
    struct Restore
    {
        bool tips;
        ~Restore() { glob::userOptions()->useTableToolTips = tips; }
    } restore{tips};
    sendRows({{"Sechskantschraube M12 verzinkt", "10", false, "Nord", "4711"}});
    table->setColumnWidth(Article, 60);
    QApplication::processEvents();
    const int row = table->rowCount() - 1;
    struct Case
    {
        const char* what;
        int column;
        QString tip;
    } cases[] = {
        {"cut text", Article, QStringLiteral("Sechskantschraube M12 verzinkt")},
        {"text that fits", Quantity, QString()},
        {"PIN", Pin, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownTip(centreOf(row, c.column)), c.tip);
    }
    // The tip went, the mouse left over the table's border and came back to
    // the cut cell: its tip shows again.
    const QPoint cut = centreOf(row, Article);
    ASSERT_EQ(shownTip(cut), QStringLiteral("Sechskantschraube M12 verzinkt"));
    if (view()) {
        QToolTip::hideText();
    } else {
        table->toTableWin()->dataTable()->tipWindow()->pop();
        const QPoint border = input()->mapToGlobal(QPoint(0, input()->height() / 2));
        SendMessageW(grid(), WM_NCMOUSEMOVE, 18 /* HTBORDER */, MAKELPARAM(WORD(border.x()), WORD(border.y())));
    }
    EXPECT_EQ(shownTip(cut), QStringLiteral("Sechskantschraube M12 verzinkt"));
}

INSTANTIATE_TEST_SUITE_P(Looks, TableMouse, ::testing::Values(Look::Native, Look::Qt), tableLookName);
INSTANTIATE_TEST_SUITE_P(QtLook, TableMouseQtLook, ::testing::Values(Look::Qt), tableLookName);

} // namespace
