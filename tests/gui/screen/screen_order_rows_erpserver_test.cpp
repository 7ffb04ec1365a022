// An order's rows as a clerk edits them against the stand-in server with its
// SQLite records: rows added, changed and deleted in the table reach the
// database when the order is saved; a quantity the server refuses shows its
// message and stays in the cell.
#include "record_screen_support.h"

#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"

using namespace erpIds;

namespace {

class OrderRows : public TableScreenTest
{
protected:
    s3Table* rowsOf(dbEventModel* screen)
    {
        return s3IWidget::toTable(field(screen, "positionen"));
    }

    // The columns of the order screen's table, left to right.
    enum Column {
        Pos,
        Article,
        Text,
        Quantity,
        Price,
        Amount
    };

    erpRecord stored(qint64 number)
    {
        erpRecord record;
        records().read(erpKind::Order, number, &record);
        return record;
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, OrderRows, ::testing::Values(Look::Qt, Look::Native),
                         recordLookName);

} // namespace

// A new order at its default size shows every column of its rows whole, with
// room for the vertical scroll bar the rows bring, in either language: no
// heading is cut and no horizontal scroll bar hides a column.
TEST_P(OrderRows, ANewOrdersColumnsShowWholeInEitherLanguage)
{
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        Session* session = nullptr;
        dbEventModel* screen = open("AUFTRAG NEU", &session);
        ASSERT_NE(screen, nullptr);
        s3Table* table = rowsOf(screen);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(cutHeadings(table), QStringList());
        int columns = table->labelWidth();
        for (int c = 0; c < table->columnCount(); ++c)
            columns += table->columnWidth(c);
        EXPECT_LE(columns + table->verticalScrollBarWidth(), table->contentsWidth());
        picture(screen, (std::string("order-new.") + language + "." + lookName(GetParam()) + ".png").c_str());
        ASSERT_TRUE(click(screen, "FileAbort"));
        ASSERT_TRUE(commandDone(session));
    }
}

TEST_P(OrderRows, RowsAddedChangedAndDeletedAreInTheDatabaseAfterTheSave)
{
    const erpRecord before = stored(50003);
    ASSERT_GE(before.rows.size(), 2);
    Session* session = nullptr;
    dbEventModel* screen = open("AUFTRAG 50003 AENDERN", &session);
    ASSERT_NE(screen, nullptr);
    s3Table* table = rowsOf(screen);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), before.rows.size()) << "every row of the order is shown";
    for (int row = 0; row < before.rows.size(); ++row)
        EXPECT_EQ(cell(table, row, Article), before.rows[row].value(RowArticle));
    picture(screen, GetParam() == Look::Qt ? "order.qt.png" : "order.native.png");

    // A quantity changed: the server computes the row's amount.
    ASSERT_TRUE(typeIntoCell(screen, table, 0, Quantity, QStringLiteral("7")));
    EXPECT_EQ(cell(table, 0, Quantity), QStringLiteral("7"));
    const qint64 price = [&] {
        qint64 cents = 0;
        erpDatabase::parseCents(cell(table, 0, Price), &cents);
        return cents;
    }();
    EXPECT_EQ(cell(table, 0, Amount), erpDatabase::centsText(7 * price));

    // A row appended: the article's text and price come from the server.
    clickCell(table, 0, Article);
    ASSERT_TRUE(keyAndAnswer(screen, Qt::Key_J, Qt::ControlModifier));
    const int added = int(before.rows.size());
    ASSERT_EQ(table->rowCount(), added + 1);
    QApplication::processEvents();
    // The new row shows, and the row at the top of the table shows whole.
    if (s3TableQt* qt = table->toTableQt()) {
        s3TableView* view = qt->view();
        const int top = view->rowAt(0);
        ASSERT_GE(top, 0);
        EXPECT_EQ(view->rowViewportPosition(top), 0) << "row " << top << " starts above the table";
        EXPECT_LE(view->rowViewportPosition(added) + view->rowHeight(added), view->viewport()->height());
    }
    picture(screen, GetParam() == Look::Qt ? "order-row-added.qt.png" : "order-row-added.native.png");
    ASSERT_TRUE(typeIntoCell(screen, table, added, Article, QStringLiteral("A-1007")));
    EXPECT_FALSE(cell(table, added, Text).isEmpty()) << "the article's text is filled in";
    ASSERT_TRUE(typeIntoCell(screen, table, added, Quantity, QStringLiteral("3")));

    // The second row deleted.
    clickCell(table, 1, Article);
    ASSERT_TRUE(keyAndAnswer(screen, Qt::Key_Delete, Qt::ControlModifier));
    EXPECT_EQ(table->rowCount(), added);

    ASSERT_TRUE(click(screen, "FileSaveClose"));
    ASSERT_TRUE(commandDone(session)) << "saving closes the screen";
    const erpRecord after = stored(50003);
    ASSERT_EQ(after.rows.size(), before.rows.size());
    EXPECT_EQ(after.rows[0].value(RowArticle), before.rows[0].value(RowArticle));
    EXPECT_EQ(after.rows[0].value(RowQuantity), QStringLiteral("7"));
    for (int row = 1; row + 1 < after.rows.size(); ++row)
        EXPECT_EQ(after.rows[row].value(RowArticle), before.rows[row + 1].value(RowArticle))
            << "row " << row;
    EXPECT_EQ(after.rows.last().value(RowArticle), QStringLiteral("A-1007"));
    EXPECT_EQ(after.rows.last().value(RowQuantity), QStringLiteral("3"));
}

TEST_P(OrderRows, AQuantityTheServerRefusesStaysInTheCellWithTheMessage)
{
    const erpRecord before = stored(50004);
    Session* session = nullptr;
    dbEventModel* screen = open("AUFTRAG 50004 AENDERN", &session);
    ASSERT_NE(screen, nullptr);
    s3Table* table = rowsOf(screen);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->rowCount(), 1);
    ASSERT_TRUE(typeIntoCell(screen, table, 0, Quantity, QStringLiteral("0")));

    ASSERT_TRUE(click(screen, "FileSaveClose"));
    s3DocWindow* box = waitForBox("SERVER_DO_errorMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(boxText(box).contains(QStringLiteral("Menge muss"))) << qPrintable(boxText(box));
    ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));
    EXPECT_EQ(cell(table, 0, Quantity), QStringLiteral("0")) << "the clerk's input stays";
    EXPECT_EQ(screen->screenMode(), 4) << "still being changed";
    // The focus is on the cell the server refused, not on the button that saved.
    EXPECT_TRUE(waitFor([&] { return table->hasFocus(); })) << "focus on "
                                                            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    EXPECT_EQ(table->currentCell().row(), 0);
    EXPECT_EQ(table->currentCell().column(), Quantity);
    picture(screen, GetParam() == Look::Qt ? "order-refused.qt.png" : "order-refused.native.png");
    EXPECT_EQ(stored(50004).rows.value(0).value(RowQuantity),
              before.rows.value(0).value(RowQuantity));
}

// While the screen keeps numeric fields to numbers, the quantity takes digits
// and a sign only: the letters typed between them never reach the cell.
TEST_P(OrderRows, AQuantityTakesOnlyWhatANumberIsWrittenWith)
{
    dbEventModel* screen = open("AUFTRAG 50003 AENDERN");
    ASSERT_NE(screen, nullptr);
    s3Table* table = rowsOf(screen);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->rowCount(), 1);
    screen->setNumberCharAllowed(false);
    struct Case
    {
        int column;
        const char* typed;
        const char* kept;
    } const cases[] = {
        {Quantity, "1a2b", "12"},
        {Quantity, "x5yz", "5"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(typeIntoCell(screen, table, 0, c.column, QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(cell(table, 0, c.column), QString::fromLatin1(c.kept)) << c.typed;
    }
}
