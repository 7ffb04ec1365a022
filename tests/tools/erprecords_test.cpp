// The stand-in server's records: demo data made the same way every time, the
// object search with patterns, ranges and pages that follow each other by key,
// records written and read back with whatever text a clerk typed, amounts, and
// the locks of records being changed.
#include <erpdatabase.h>
#include <erplocks.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace erpIds;

// GoogleTest builds a new fixture object for each test, so every test gets its own folder and a
// freshly filled database. The write test can therefore change customer 10001 without disturbing
// the counts the search tests rely on.
class Records : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The size 1000 is the number of customers the demo data gets, and several tests count on
        // it. A fatal failure here keeps the test body from running on a database that did not
        // open.
        ASSERT_TRUE(db.open(1000, &error)) << qPrintable(error);
    }
    // The default limit of 5000 lies above the 1000 customers, so a caller that names no limit
    // gets them all in one page. An empty `after` starts at the beginning of the list. A failed
    // search is recorded as a test failure, but the hits are still returned and the caller goes
    // on.
    QVector<erpHit> search(erpKind kind, const erpCriteria& criteria, int limit = 5000, bool* more = nullptr,
                           const QByteArray& after = QByteArray())
    {
        QVector<erpHit> hits;
        bool dummy = false;
        EXPECT_TRUE(db.search(kind, criteria, after, limit, &hits, more ? more : &dummy)) << qPrintable(db.lastError());
        return hits;
    }

    // The folder must stay declared before the database: the database's path is built from it, and
    // since members are destroyed in reverse order the database goes before its folder is removed.
    QTemporaryDir dir;
    erpDatabase db{dir.filePath(QStringLiteral("erp.sqlite"))};
};

TEST_F(Records, DemoDataIsTheSameForEveryNewDatabaseOfOneSize)
{
    QTemporaryDir other;
    erpDatabase second(other.filePath(QStringLiteral("erp.sqlite")));
    QString error;
    ASSERT_TRUE(second.open(1000, &error)) << qPrintable(error);
    QVector<erpHit> a, b;
    // Starts as true so that the check after the search proves the call cleared it. The limit of
    // 2000 leaves room beyond the 1000 customers, so no further page may be reported.
    bool more = true;
    ASSERT_TRUE(db.search(erpKind::Customer, erpCriteria(), QByteArray(), 2000, &a, &more));
    EXPECT_FALSE(more);
    ASSERT_TRUE(second.search(erpKind::Customer, erpCriteria(), QByteArray(), 2000, &b, &more));
    ASSERT_EQ(a.size(), 1000);
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        ASSERT_EQ(a.at(i).cells, b.at(i).cells) << i;
    erpRecord order;
    ASSERT_TRUE(db.read(erpKind::Order, 50001, &order));
    EXPECT_FALSE(order.rows.isEmpty());
    EXPECT_FALSE(order.header.value(OrdCustomerName).isEmpty());
}

TEST_F(Records, PagesFollowEachOtherByKeyInListOrder)
{
    // The complete list from one search is the yardstick. Fetching the same list in pages must
    // give the same numbers in the same order, so a hit lost or repeated at a page border shows as
    // a different size or a shifted number.
    for (erpKind kind : {erpKind::Customer, erpKind::Article, erpKind::Order}) {
        SCOPED_TRACE(int(kind));
        const QVector<erpHit> all = search(kind, erpCriteria());
        QVector<erpHit> paged;
        bool more = true;
        QByteArray after;
        while (more) {
            // With 1000 customers and pages of 37, 27 full pages give 999 hits and the 28th holds
            // the last one. Each call starts behind the key of the last hit taken.
            const QVector<erpHit> page = search(kind, erpCriteria(), 37, &more, after);
            ASSERT_LE(page.size(), 37);
            // An empty page ends the loop even if `more` is still set. Without the break the loop
            // would not end, and `page.last()` below needs at least one hit.
            if (page.isEmpty())
                break;
            paged += page;
            after = erpDatabase::keyOf(page.last().number);
        }
        ASSERT_EQ(paged.size(), all.size());
        for (int i = 0; i < all.size(); ++i)
            ASSERT_EQ(paged.at(i).number, all.at(i).number) << i;
    }
}

TEST_F(Records, PatternsFindWhatAClerkMeans)
{
    const QVector<erpHit> all = search(erpKind::Customer, erpCriteria());
    // The expected counts come from the unfiltered list with Qt's string functions, independent of
    // how the database matches a pattern. Cell 0 is the number, 1 the name, 2 the postal code and
    // 3 the city.
    auto count = [&](auto test) { return int(std::count_if(all.begin(), all.end(), test)); };
    struct Case
    {
        QString pattern;
        int expected;
    };
    // Plain text matches from the start of a cell and ignores case, umlauts included; a star
    // stands for any characters. Quotes and square brackets have no special meaning, so the last
    // two patterns must find nothing.
    const Case cases[] = {
        {QStringLiteral("müller"), count([](const erpHit& h) { return h.cells.at(1).startsWith(QStringLiteral("Müller")); })},
        {QStringLiteral("MÜLLER"), count([](const erpHit& h) { return h.cells.at(1).startsWith(QStringLiteral("Müller")); })},
        {QStringLiteral("*gmbh"), count([](const erpHit& h) { return h.cells.at(1).endsWith(QStringLiteral("GmbH")); })},
        {QStringLiteral("*bau*"), count([](const erpHit& h) { return h.cells.at(1).contains(QStringLiteral("bau"), Qt::CaseInsensitive); })},
        {QStringLiteral("1001"), count([](const erpHit& h) { return h.cells.at(0).startsWith(QStringLiteral("1001")); })},
        {QStringLiteral("x'; DROP TABLE customer; --"), 0},
        {QStringLiteral("[a-z]*"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.pattern));
        erpCriteria criteria;
        criteria.pattern = c.pattern;
        // The demo data holds hits for every pattern that should find some.
        if (!c.pattern.contains(QLatin1Char('\'')) && !c.pattern.startsWith(QLatin1Char('['))) {
            EXPECT_GT(c.expected, 0);
        }
        EXPECT_EQ(search(erpKind::Customer, criteria).size(), c.expected);
    }
    EXPECT_EQ(search(erpKind::Customer, erpCriteria()).size(), 1000) << "no statement ever ran from a pattern";

    erpCriteria range;
    // Both limits are inclusive and compared as text, which works here because both are five
    // digits long. The second criterion is a pattern with no upper limit, and a hit must meet both
    // at once.
    range.ranges.insert(CustZip, qMakePair(QStringLiteral("20000"), QStringLiteral("49999")));
    range.ranges.insert(CustCity, qMakePair(QStringLiteral("h*"), QString()));
    const QVector<erpHit> found = search(erpKind::Customer, range);
    EXPECT_FALSE(found.isEmpty());
    for (const erpHit& h : found) {
        EXPECT_GE(h.cells.at(2), QStringLiteral("20000"));
        EXPECT_LE(h.cells.at(2), QStringLiteral("49999"));
        EXPECT_TRUE(h.cells.at(3).startsWith(QLatin1Char('H'))) << qPrintable(h.cells.at(3));
    }
}

TEST_F(Records, WhatAClerkTypedIsStoredAsTypedAndOrderRowsAreReplaced)
{
    erpRecord customer;
    ASSERT_TRUE(db.read(erpKind::Customer, 10001, &customer));
    // The name holds both kinds of quotes, a semicolon and a comment sign, so it only comes back
    // unchanged if it is stored as a value and not as part of a statement. The amount is typed
    // with a decimal comma and one decimal, and is read back in the normal form 1234.50.
    customer.header.insert(CustName, QStringLiteral("O'Brien \"Bau\"; DROP TABLE customer; -- GmbH"));
    customer.header.insert(CustCredit, QStringLiteral("1234,5"));
    ASSERT_TRUE(db.write(erpKind::Customer, &customer)) << qPrintable(db.lastError());
    erpRecord again;
    ASSERT_TRUE(db.read(erpKind::Customer, 10001, &again));
    EXPECT_EQ(again.header.value(CustName), customer.header.value(CustName));
    EXPECT_EQ(again.header.value(CustCredit), QStringLiteral("1234.50"));
    erpCriteria byName;
    byName.pattern = QStringLiteral("o'brien");
    EXPECT_EQ(search(erpKind::Customer, byName).size(), 1);

    erpRecord order;
    ASSERT_TRUE(db.read(erpKind::Order, 50002, &order));
    // Only article, quantity and price are given. The write has to supply the text and the
    // amounts: 3 times 0.12 is 0.36, 2 times 65.00 is 130.00, and the order's total becomes
    // 130.36. Exactly two rows afterwards shows that the old ones are gone.
    order.rows = {{{RowArticle, QStringLiteral("A-1001")}, {RowQuantity, QStringLiteral("3")}, {RowPrice, QStringLiteral("0.12")}},
                  {{RowArticle, QStringLiteral("A-1011")}, {RowQuantity, QStringLiteral("2")}, {RowPrice, QStringLiteral("65.00")}}};
    ASSERT_TRUE(db.write(erpKind::Order, &order)) << qPrintable(db.lastError());
    erpRecord stored;
    ASSERT_TRUE(db.read(erpKind::Order, 50002, &stored));
    ASSERT_EQ(stored.rows.size(), 2);
    EXPECT_EQ(stored.rows.at(1).value(RowText), QStringLiteral("Arbeitsstunde"));
    EXPECT_EQ(stored.rows.at(1).value(RowAmount), QStringLiteral("130.00"));
    EXPECT_EQ(stored.header.value(OrdTotal), QStringLiteral("130.36"));

    erpRecord fresh;
    fresh.header.insert(CustName, QStringLiteral("Neukunde"));
    ASSERT_TRUE(db.write(erpKind::Customer, &fresh));
    // A record without a number gets the next free one, and the write puts it back into the
    // caller's record: behind 1000 customers counted from 10001 that is 11001.
    EXPECT_EQ(fresh.number, 11001);
}

TEST(erpAmounts, TextsReadAsAmountsOrAreRefused)
{
    struct Case
    {
        const char* text;
        bool ok;
        qint64 cents;
    };
    // Point and comma both separate decimals, one decimal counts as tenths ("12.5" is 1250 cents),
    // outer blanks are dropped and an empty text is zero. Thousands separators, a third decimal,
    // exponents and double signs are refused instead of rounded or guessed.
    const Case cases[] = {{"12", true, 1200}, {"12.5", true, 1250}, {"12,05", true, 1205}, {"-3", true, -300}, {"", true, 0}, {" 7.10 ", true, 710}, {"1.234,50", false, 0}, {"12.345", false, 0}, {"abc", false, 0}, {"1e5", false, 0}, {"--1", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted case expects -1, so a call that returns true without setting the amount
        // fails, even for the empty text with its 0. For a refused text the amount is not checked.
        qint64 cents = -1;
        EXPECT_EQ(erpDatabase::parseCents(QString::fromUtf8(c.text), &cents), c.ok);
        if (c.ok) {
            EXPECT_EQ(cents, c.cents);
        }
    }
    // The whole part of -5 cents is zero and carries no sign, so the minus has to be written
    // separately.
    EXPECT_EQ(erpDatabase::centsText(-5), QStringLiteral("-0.05"));
    EXPECT_EQ(erpDatabase::centsText(123456), QStringLiteral("1234.56"));
}

TEST(erpRecordLocks, OneSessionChangesARecordTheOthersLearnWho)
{
    erpRecordLocks locks;
    QString holder;
    EXPECT_TRUE(locks.take(erpKind::Customer, 10001, 1, QStringLiteral("anna"), &holder));
    EXPECT_TRUE(locks.take(erpKind::Customer, 10001, 1, QStringLiteral("anna"), &holder)) << "again by the holder";
    EXPECT_FALSE(locks.take(erpKind::Customer, 10001, 2, QStringLiteral("bert"), &holder));
    EXPECT_EQ(holder, QStringLiteral("anna"));
    EXPECT_TRUE(locks.take(erpKind::Order, 10001, 2, QStringLiteral("bert"), &holder)) << "another kind, another record";
    // Session 2 does not hold customer 10001, so its release must change nothing. The failed take
    // below proves that the lock of session 1 is still there, and `releaseAll(1)` then frees it.
    locks.release(erpKind::Customer, 10001, 2);
    EXPECT_FALSE(locks.take(erpKind::Customer, 10001, 2, QStringLiteral("bert"), &holder)) << "only its holder releases";
    locks.releaseAll(1);
    EXPECT_TRUE(locks.take(erpKind::Customer, 10001, 2, QStringLiteral("bert"), &holder));
}

} // namespace
