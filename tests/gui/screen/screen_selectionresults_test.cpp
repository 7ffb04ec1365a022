// The objects behind the selection's rows, kept packed: each row gives back
// its texts and its database key exactly as they came, keys of any length and
// texts beyond Latin-1 among them, many rows over many blocks and a text longer
// than a block too, and a new order of the rows moves them whole.
#include "screen/dbobjektwahlresults.h"

#include <gtest/gtest.h>

namespace {

DOD object(const QString& ident, const QString& reference, const QByteArray& key)
{
    DOD o;
    o.setIdentNumberSearchWord(s3String(ident)).setReference(s3String(reference)).setDbKey(key);
    return o;
}

TEST(SelectionResults, EachRowGivesBackItsObjectAsItCame)
{
    dbObjektwahlResults results;
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(results.lastDbKey().isEmpty());
    // A key of odd length leaves the next row's texts at odd places.
    const QVector<DOD> objects = {object(QStringLiteral("10001"), QStringLiteral("(10001)"), QByteArray("K\x00"
                                                                                                        "1",
                                                                                                        3)),
                                  object(QStringLiteral("Müller €"), QString(), QByteArray("\x01\x02", 2)),
                                  object(QString(), QStringLiteral("(3)"), QByteArray()),
                                  object(QStringLiteral("x"), QStringLiteral("y"), QByteArray("KEY-4"))};
    for (const DOD& o : objects)
        results.append(o);
    ASSERT_EQ(results.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(results.at(i), objects.at(i)) << i;
        EXPECT_EQ(results.dbKey(i), objects.at(i).dbKey()) << i;
    }
    EXPECT_EQ(results.lastDbKey(), QByteArray("KEY-4"));
    results.clear();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(results.size(), 0);
}

TEST(SelectionResults, ManyRowsAndALongTextComeBackWhole)
{
    dbObjektwahlResults results;
    QVector<DOD> objects;
    for (int i = 0; i < 20000; ++i) {
        const QString ident = QStringLiteral("%1 Kunde Nummer %1").arg(i) + (i % 7 == 0 ? QStringLiteral(" \u0141\u00f3d\u017a") : QString());
        objects.append(object(ident, QStringLiteral("(%1)").arg(i), QByteArray::number(i)));
        // A text of more bytes than a block holds, between ordinary rows.
        if (i == 12345)
            objects.append(object(QString(70000, QChar(0x20AC)), QString(40000, QLatin1Char('r')), QByteArray(3, 'k')));
    }
    for (const DOD& o : objects)
        results.append(o);
    ASSERT_EQ(results.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i)
        ASSERT_EQ(results.at(i), objects.at(i)) << i;
    EXPECT_EQ(results.lastDbKey(), objects.last().dbKey());
}

TEST(SelectionResults, ANewOrderMovesEachRowWhole)
{
    dbObjektwahlResults results;
    QVector<DOD> objects;
    for (int i = 0; i < 5; ++i) {
        objects.append(object(QString::number(i), QString(i, QLatin1Char('r')), QByteArray(i + 1, char('a' + i))));
        results.append(objects.last());
    }
    const QVector<int> order = {3, 0, 4, 2, 1};
    results.reorder(order);
    ASSERT_EQ(results.size(), 5);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(results.at(i), objects.at(order.at(i))) << i;
    EXPECT_EQ(results.lastDbKey(), objects.at(1).dbKey());
}

} // namespace
