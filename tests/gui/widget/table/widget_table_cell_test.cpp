// The access position of a look that has one (the native grid): a cell points
// it at itself once and then trusts it, but only while no other cell of the
// table moved it, or a later cell colour would land on the wrong cell.
#include "table_support.h"

#include "widget/table/s3tablecell.h"

#include <QPoint>

#include <gtest/gtest.h>

namespace {

// Records every access position the shared table sets, (visual column, row).
struct AccessLook : GridLook
{
    AccessLook() : GridLook(nullptr)
    {
        addColumns({s3CellEditText, s3CellEditText});
        setRowCount(3, false);
    }
    bool setAccessPositionImpl(int visualColumn, int row) override
    {
        positions << QPoint(visualColumn, row);
        return true;
    }
    QVector<QPoint> positions;
};

TEST(TableCell, TheAccessPositionIsSetAgainOnceAnotherCellTookIt)
{
    AccessLook table;
    s3TableCell cell(&table, 1, 1);
    s3TableCell label(&table, 1, s3TableCell::LabelColumn);

    // Set once, then trusted.
    EXPECT_TRUE(cell.ensureAccessPosition());
    EXPECT_TRUE(cell.ensureAccessPosition());
    EXPECT_EQ(table.positions, QVector<QPoint>({QPoint(1, 1)}));

    // The row's label cell takes the position (as reading the row colours
    // does): the data cell must point it back before it is used again.
    EXPECT_TRUE(label.ensureAccessPosition());
    EXPECT_TRUE(cell.ensureAccessPosition());
    EXPECT_EQ(table.positions, QVector<QPoint>({QPoint(1, 1), QPoint(-5, 1), QPoint(1, 1)}));

    // A copy sets its own; places the grid cannot address set nothing.
    table.positions.clear();
    s3TableCell copy(cell);
    EXPECT_TRUE(copy.ensureAccessPosition());
    s3TableCell noRow(&table, s3TableCell::NoRow, 0);
    EXPECT_FALSE(noRow.ensureAccessPosition());
    s3TableCell heading(&table, s3TableCell::HeadingRow, 0);
    EXPECT_TRUE(heading.ensureAccessPosition());
    EXPECT_EQ(table.positions, QVector<QPoint>({QPoint(1, 1), QPoint(0, -4)}));
}

} // namespace
