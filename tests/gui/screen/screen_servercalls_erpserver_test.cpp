// What the server does to an open record screen while it holds the turn: it
// moves and reorders the order's rows, inserts and removes rows, and sets a
// field of the header and of a row. The requests reach
// the client's service host as they arrive from the connection.
#include "record_screen_support.h"

#include "comm/s3clientservicehost.h"
#include "widget/s3iwidget.h"

using namespace erpIds;

namespace {

class ServerCalls : public TableScreenTest
{
protected:
    enum Column {
        Pos,
        Article,
    };

    s3Table* rowsOf(dbEventModel* screen) { return s3IWidget::toTable(field(screen, "positionen")); }

    // An order of the demo's with at least `rows` rows, opened for a change.
    dbEventModel* openOrder(int rows)
    {
        for (qint64 number = 50001; number < 50001 + erpDatabase::Orders; ++number) {
            erpRecord record;
            if (records().read(erpKind::Order, number, &record) && record.rows.size() >= rows)
                return open(QStringLiteral("AUFTRAG %1 AENDERN").arg(number));
        }
        return nullptr;
    }

    static QStringList articles(s3Table* table)
    {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown << cell(table, row, Article);
        return shown;
    }

    static s3ClientServiceHost* host() { return s3ClientServiceHost::install(); }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ServerCalls, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

// Row numbers count from 1 on the wire. A sorted list of some rows swaps them
// into the first places in turn; a list of all rows is their new order; rows
// moved go before the row named. A list that names a row twice or a row the
// table does not have changes nothing.
TEST_P(ServerCalls, RowMovesAndOrdersFromTheServerRearrangeTheRows)
{
    dbEventModel* screen = openOrder(4);
    ASSERT_NE(screen, nullptr);
    s3Table* table = rowsOf(screen);
    ASSERT_NE(table, nullptr);
    const int n = table->rowCount();
    ASSERT_GE(n, 4);
    QVector<int> reversed;
    for (int row = n; row >= 1; --row)
        reversed << row;
    const struct
    {
        const char* name;
        QVector<int> numbers;
        int insert;
        bool sort;
        // For each place, the place its row had before; empty: unchanged.
        QVector<int> from;
    } cases[] = {
        {"rows 3 and 1 sorted: row 3 swapped into the first place", {3, 1}, 9, true, {2, 1, 0}},
        {"rows 2 and 1 sorted swap the first two", {2, 1}, 0, true, {1, 0}},
        {"every row in reverse", reversed, 0, true, {}},
        {"rows 1 and 2 moved before row 4", {1, 2}, 4, false, {2, 0, 1, 3}},
        {"a row named twice", {1, 1}, 0, true, {}},
        {"a row past the table", {1, n + 1}, 0, true, {}},
        {"row 0", {0, 1}, 0, true, {}},
        {"a move naming a row twice", {2, 2}, 4, false, {}},
        {"a move past the table", {1, n + 1}, 2, false, {}},
        {"nothing", {}, 1, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = articles(table);
        QStringList expected = before;
        if (QByteArray(c.name) == "every row in reverse")
            std::reverse(expected.begin(), expected.end());
        for (int place = 0; place < c.from.size(); ++place)
            expected[place] = before.at(c.from.at(place));
        s3Request_moveScreenRows request{c.insert, c.numbers, c.sort};
        s3Answer_moveScreenRows answer;
        host()->SERVER_DO_moveScreenRows(nullptr, screen, request, answer);
        EXPECT_EQ(articles(table), expected);
        EXPECT_EQ(table->rowCount(), n);
    }
}

// Rows the server inserts and removes; fields it sets in the header and in a
// row.
TEST_P(ServerCalls, InsertedRemovedAndSetFieldsShowAsTheServerSent)
{
    dbEventModel* screen = openOrder(2);
    ASSERT_NE(screen, nullptr);
    s3Table* table = rowsOf(screen);
    ASSERT_NE(table, nullptr);
    const int n = table->rowCount();
    const QStringList before = articles(table);

    // Row n + 3: two empty rows come first, then the new one.
    s3Answer_insertScreenRow inserted;
    host()->SERVER_DO_insertScreenRow(nullptr, screen, s3Request_insertScreenRow{n + 3}, inserted);
    ASSERT_EQ(table->rowCount(), n + 3);
    EXPECT_EQ(articles(table).mid(0, n), before);
    // Row 1 inserted before the first.
    host()->SERVER_DO_insertScreenRow(nullptr, screen, s3Request_insertScreenRow{1}, inserted);
    ASSERT_EQ(table->rowCount(), n + 4);
    EXPECT_EQ(cell(table, 0, Article), QString());
    EXPECT_EQ(cell(table, 1, Article), before.first());
    s3Answer_removeScreenRow removed;
    host()->SERVER_DO_removeScreenRow(nullptr, screen, s3Request_removeScreenRow{1}, removed);
    EXPECT_EQ(articles(table).mid(0, n), before);
    // Row 0 names no row: nothing goes.
    host()->SERVER_DO_removeScreenRow(nullptr, screen, s3Request_removeScreenRow{0}, removed);
    EXPECT_EQ(table->rowCount(), n + 3);

    // The note in the header (id 5, row 0), the article of the second row (id 12, row 2).
    ID note;
    note.setValue(s3Literal("vom Server"));
    s3Answer_setScreenField set;
    host()->SERVER_DO_setScreenField(nullptr, screen, s3Request_setScreenField{5, s3Literal("T"), 0, note}, set);
    EXPECT_EQ(field(screen, "NOTIZ")->text(), QStringLiteral("vom Server"));
    ID_2 article;
    article.setValue(s3Literal("A-999"));
    s3Answer_setScreenField_v2 setV2;
    host()->SERVER_DO_setScreenField_v2(nullptr, screen, s3Request_setScreenField_v2{12, s3Literal("T"), 2, article},
                                        setV2);
    EXPECT_EQ(cell(table, 1, Article), QStringLiteral("A-999"));
    EXPECT_EQ(cell(table, 0, Article), before.at(0)) << "only the row named";
}
