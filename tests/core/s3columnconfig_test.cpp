/*
 * Exercises the locked columns and the column order that the s3ColumnConfig singleton keeps for
 * each table. The data travels through s3User: readHistory() fills the singleton from a user file
 * and writeHistory() stores it again, so the tests compare raw INI text on one side with the
 * getters or QSettings on the other. Both objects are shared by the whole process, hence the reset
 * around each test.
 */
#include <core/s3columnconfig.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include "../support/testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class s3ColumnConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3User::instance()->reset();
        path = dir.filePath("userfile1");
    }
    void TearDown() override { s3User::instance()->reset(); }
    QTemporaryDir dir;
    QString path;
};
} // namespace

TEST_F(s3ColumnConfigTest, FileLinesReadBackAsTheirTables)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The table name ends at the first comma. Of "t1,3,,x,-1,5" only 3 and 5 remain, as empty,
    // non-numeric and negative parts are skipped. An order text is kept unparsed, so "a,b,c" gives
    // "b,c".
    f.write("[version]\nformat=2\n\n[columnOrder]\nsize=2\n1=\"t1,3,,x,-1,5\"\n2=\",7\"\n\n"
            "[tableColumnOrders]\nsize=3\n1=\"t1,2,1,3\"\n2=t2\n3=\"a,b,c\"\n");
    f.close();
    s3User::instance()->readHistory(path);
    s3ColumnConfig* c = s3ColumnConfig::instance();
    QList<int> columns;
    EXPECT_TRUE(c->lockedColumns("t1", columns));
    EXPECT_EQ(columns, QList<int>({3, 5}));
    s3String order;
    EXPECT_TRUE(c->columnOrder("t1", order));
    EXPECT_EQ(order, QString("2,1,3"));
    EXPECT_FALSE(c->columnOrder("t2", order)); // no order text
    EXPECT_TRUE(c->columnOrder("a", order));
    EXPECT_EQ(order, QString("b,c"));
    // Reading a file does not count as a change.
    EXPECT_FALSE(c->isChanged());
}

TEST_F(s3ColumnConfigTest, FiftyTablesAndEmptiedStoresReachTheFile)
{
    s3ColumnConfig* c = s3ColumnConfig::instance();
    // The newest table stands first and 50 are kept, so the 51st pushes out t1.
    for (int i = 1; i <= 51; ++i)
        c->setColumnOrder(QString("t%1").arg(i), "1,2");
    c->setLockedColumns("t2", {1}, false);
    s3String order;
    EXPECT_FALSE(c->columnOrder("t1", order));
    EXPECT_TRUE(c->columnOrder("t2", order));
    s3User::instance()->writeHistory(path);
    {
        QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value("tableColumnOrders/size").toInt(), 50);
        // Storing locked columns moved t2 to the front of the orders too.
        EXPECT_EQ(file.value("tableColumnOrders/1").toString(), QString("t2,1,2"));
        EXPECT_EQ(file.value("tableColumnOrders/2").toString(), QString("t51,1,2"));
        EXPECT_EQ(file.value("columnOrder/1").toString(), QString("t2,1"));
    }
    // Emptied by the user: both groups are written empty.
    for (int i = 1; i <= 51; ++i)
        c->setColumnOrder(QString("t%1").arg(i), "");
    c->setLockedColumns("t2", {}, false);
    // With both stores empty, this mark is what tells an emptied configuration from an untouched
    // one.
    EXPECT_TRUE(c->isChanged());
    s3User::instance()->writeHistory(path);
    QSettings file(path, QSettings::IniFormat);
    EXPECT_FALSE(file.contains("tableColumnOrders/size"));
    EXPECT_FALSE(file.contains("columnOrder/1"));

    glob::userOptions()->useColumnOrder = false;
    c->setColumnOrder("x", "1");
    EXPECT_FALSE(c->columnOrder("x", order));
}

TEST_F(s3ColumnConfigTest, ACountBeyondFiftyTablesIsADamagedFile)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One table above the limit of 50 discards the group, including its well-formed first entry.
    f.write("[version]\nformat=2\n\n[columnOrder]\nsize=51\n1=\"t1,3\"\n\n"
            "[tableColumnOrders]\nsize=51\n1=\"t1,2,1\"\n");
    f.close();
    s3User::instance()->readHistory(path);
    QList<int> columns;
    s3String order;
    EXPECT_FALSE(s3ColumnConfig::instance()->lockedColumns("t1", columns));
    EXPECT_FALSE(s3ColumnConfig::instance()->columnOrder("t1", order));
}
