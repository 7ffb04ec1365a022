// A record screen keeps the user's column order and locked columns of its
// table per user, under a key of the screen and of the table's columns, and
// gives them back when the screen opens again.
#include "record_screen_support.h"

#include <core/s3columnconfig.h>
#include <core/s3useroptions.h>

namespace {

class ColumnSettings : public TableScreenTest
{
protected:
    void SetUp() override
    {
        TableScreenTest::SetUp();
        m_useColumnOrder = glob::userOptions()->useColumnOrder;
        glob::userOptions()->useColumnOrder = true;
        s3ColumnConfig::instance()->clear();
    }
    void TearDown() override
    {
        s3ColumnConfig::instance()->clear();
        glob::userOptions()->useColumnOrder = m_useColumnOrder;
        TableScreenTest::TearDown();
    }

    // The demo's orders from the first on, each to be changed.
    dbEventModel* openOrder(int nth)
    {
        return open(QStringLiteral("AUFTRAG %1 AENDERN").arg(50001 + nth));
    }
    s3Table* rowsOf(dbEventModel* screen) { return s3IWidget::toTable(field(screen, "positionen")); }

    bool m_useColumnOrder = false;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ColumnSettings, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

// The key is the window's settings key, "." and the hash of the columns' item
// names in their declared order joined by "|": 853108305 for
// "POS|ARTNR|BEZ|MENGE|PREIS|BETRAG". A moved column changes the order, not
// the key, so another order's screen finds the settings again.
TEST_P(ColumnSettings, TheScreenKeepsItsColumnsUnderTheKeyOfItsColumnNames)
{
    dbEventModel* first = openOrder(0);
    ASSERT_NE(first, nullptr);
    s3Table* table = rowsOf(first);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 6);
    ASSERT_EQ(table->columnName(1), QStringLiteral("ARTNR"));
    const s3String frameKey = first->frameSettingsKey(first->aktFrame(), true);
    ASSERT_FALSE(frameKey.isEmpty());
    const s3String key = frameKey + s3Literal(".853108305");

    s3String order;
    EXPECT_FALSE(s3ColumnConfig::instance()->columnOrder(key, order)) << "nothing kept before the user moves";
    // The article before the position, as a heading dropped on another does it.
    ASSERT_TRUE(table->moveColumn(0, 1, true));
    ASSERT_EQ(table->logicalColumnIndex(0), 1);
    ASSERT_TRUE(s3ColumnConfig::instance()->columnOrder(key, order)) << qPrintable(key);
    EXPECT_TRUE(order.contains(QStringLiteral("ARTNR"))) << qPrintable(order);

    // Locked columns are kept beside the order; the Qt look locks none.
    QList<int> locked;
    const bool locks = table->toggleColumnLock(1);
    EXPECT_EQ(locks, GetParam() == Look::Native);
    EXPECT_EQ(s3ColumnConfig::instance()->lockedColumns(key, locked), locks);
    if (locks) {
        EXPECT_FALSE(locked.isEmpty());
        ASSERT_TRUE(table->toggleColumnLock(1));
        EXPECT_FALSE(s3ColumnConfig::instance()->lockedColumns(key, locked)) << "unlocked: the key goes";
    }

    // Another order in the same screen takes the kept order.
    dbEventModel* second = openOrder(1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    s3Table* again = rowsOf(second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->logicalColumnIndex(0), 1);
    EXPECT_EQ(again->logicalColumnIndex(1), 0);
}
