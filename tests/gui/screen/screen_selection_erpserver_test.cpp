// The object selection as a clerk uses it against the stand-in server with its
// SQLite records: a pattern finds the matching customers; ten thousand hits
// arrive portion by portion as the clerk pages down, all of them at Ctrl+End;
// a running search stops at the stop button and goes on when asked; the
// first rows of a search for all show before the rest arrive, the rest are
// painted a few times a second and all of them at the end; a hit opens as the
// customer's record screen.
#include "menu_support.h"
#include "record_screen_support.h"
#include "window_manager_support.h"

#include "widget/s3windowfunctions.h"
#include "widget/s3iwidget.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"

#include <core/s3messagedictionary.h>

#include <QHeaderView>
#include <QRegularExpression>

#include <QElapsedTimer>

#include <cstdlib>

using namespace erpIds;

namespace {

class ObjectSelection : public TableScreenTest
{
protected:
    dbObjektwahlEventModel* openSelection()
    {
        return open<dbObjektwahlEventModel>(QStringLiteral("KUNDE"));
    }

    static int columnNamed(s3Table* table, const char* name)
    {
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->columnName(c) == QLatin1String(name))
                return c;
        return -1;
    }
    // The search under way has ended, its hits are in the table and the keys
    // the window held back meanwhile have reached the table.
    static bool searchEnded(dbObjektwahlEventModel* screen, int ms = 60000)
    {
        return waitFor([&] {
            return !screen->isSearching() && screen->isAktFrameEventsOn() && screen->aktFrame()->heldInputCount() == 0;
        },
                       ms);
    }
    static bool pressInResults(dbObjektwahlEventModel* screen, int key,
                               Qt::KeyboardModifiers modifiers = {})
    {
        s3Table* results = screen->resultTable();
        if (!results->hasFocus())
            clickCell(results, results->currentCell().isValid() ? results->currentCell().row() : 0,
                      0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        return searchEnded(screen);
    }
    // The numbers of the customers the database finds, in the list's order.
    QVector<qint64> stored(const QString& pattern)
    {
        erpCriteria criteria;
        criteria.pattern = pattern;
        QVector<erpHit> hits;
        bool more = false;
        records().search(erpKind::Customer, criteria, QByteArray(), 1000000, &hits, &more);
        QVector<qint64> numbers;
        for (const erpHit& hit : hits)
            numbers.append(hit.number);
        return numbers;
    }
    // The search's status item as the window's status line holds it, in either look.
    static QString searchStatus(dbObjektwahlEventModel* screen)
    {
        s3StatusLineInterface* line = screen->aktFrame()->statusLine();
        if (auto* qt = dynamic_cast<s3StatusLine*>(line))
            return qt->findItem(5) != nullptr ? qt->findItem(5)->text() : QString();
        if (auto* native = dynamic_cast<s3StatusLineWin*>(line))
            return native->findItem(5) != nullptr ? QString(native->findItem(5)->m_text) : QString();
        return QString();
    }
    static QVector<qint64> shown(s3Table* table)
    {
        const int number = columnNamed(table, "KDNR");
        QVector<qint64> numbers;
        for (int row = 0; row < table->rowCount(); ++row)
            numbers.append(cell(table, row, number).toLongLong());
        return numbers;
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ObjectSelection, ::testing::Values(Look::Qt, Look::Native),
                         recordLookName);

// Enough customers to page through.
class LargeSelection : public ObjectSelection
{
protected:
    int customers() const override { return 10000; }
};

// The rows a table showed the first time it painted any: what the clerk saw
// first of a search.
class FirstPaint : public QObject
{
public:
    FirstPaint(s3Table* table, QWidget* cells) : m_table(table), m_cells(cells) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    int rows = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (rows < 0 && event->type() == QEvent::Paint && object == m_cells && m_table->rowCount() > 0)
            rows = m_table->rowCount();
        return false;
    }

private:
    s3Table* m_table;
    QObject* m_cells;
};

// The table's paints of its cells while a search runs, and the rows it held
// at the last of them.
class PaintCount : public QObject
{
public:
    PaintCount(s3Table* table, QWidget* cells) : m_table(table), m_cells(cells) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    int paints = 0;
    int lastRows = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object == m_cells) {
            ++paints;
            lastRows = m_table->rowCount();
        }
        return false;
    }

private:
    s3Table* m_table;
    QObject* m_cells;
};

// The paint hold as the table shows it, sampled at every event: the moments
// the table was let go (a hold released, or a batch written while none held
// it) and, for each batch after the first rows, whether the table was held
// once its rows were in. A batch that comes less than the hold's tenth of a
// second (less a margin for the time an event takes to be seen) after the
// table was last let go must find it held: that catches a missing hold at any
// speed at which batches come close enough to need one.
class HoldWatch : public QObject
{
public:
    static constexpr qint64 kMustHoldWithinMs = 80;

    HoldWatch(dbObjektwahlEventModel* screen, s3Table* table) : m_screen(screen), m_table(table)
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~HoldWatch() override { qApp->removeEventFilter(this); }
    int batches = 0;      // row count changes seen while the search ran
    int closeBatches = 0; // of them, within the hold's time of the last let-go
    QStringList unheld;   // close batches the table was not held for

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        sample();
        return false;
    }

private:
    void sample()
    {
        QWidget* widget = m_table->qWidget();
        if (widget == nullptr)
            return;
        const int rows = m_table->rowCount();
        const bool held = !widget->updatesEnabled();
        const qint64 now = m_clock.elapsed();
        const bool newRows = rows != m_rows;
        // The batch that ends the search is let go with the search's end.
        if (newRows && m_rows > 0 && m_screen->isSearching()) {
            ++batches;
            if (m_letGo >= 0 && now - m_letGo < kMustHoldWithinMs) {
                ++closeBatches;
                if (!held)
                    unheld << QStringLiteral("%1 rows %2 ms after the table was let go").arg(rows).arg(now - m_letGo);
            }
        }
        if (!held && (m_held || newRows))
            m_letGo = now;
        m_rows = rows;
        m_held = held;
    }

    dbObjektwahlEventModel* m_screen;
    s3Table* m_table;
    QElapsedTimer m_clock;
    int m_rows = 0;
    bool m_held = false;
    qint64 m_letGo = -1;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, LargeSelection, ::testing::Values(Look::Qt, Look::Native),
                         recordLookName);

} // namespace

// Return in "Search for" presses the default button, "Search", as its click
// does: the pattern typed reaches the server first.
TEST_P(ObjectSelection, ReturnInThePatternFieldPressesTheSearchButton)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    QWidget* input = inputWidget(field(screen, "suchbegriff"));
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClicks(input, QStringLiteral("berg*"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return screen->resultTable() != nullptr && screen->resultTable()->rowCount() > 0; }));
    ASSERT_TRUE(searchEnded(screen));
    EXPECT_EQ(shown(screen->resultTable()), stored(QStringLiteral("berg*")));
}

// After a search that left more hits, Return means "Continue" only while the
// search word stays: a new word, typed into "Search for" or into a bound of
// the criteria, and confirmed with Return is searched for, as F8 does.
TEST_P(ObjectSelection, ANewSearchWordConfirmedWithReturnIsSearchedFor)
{
    const QVector<qint64> expected = stored(QStringLiteral("berg"));
    ASSERT_FALSE(expected.isEmpty());
    for (const bool inTheCriteria : {false, true}) {
        SCOPED_TRACE(inTheCriteria ? "a bound of the criteria" : "Search for");
        Session* session = nullptr;
        auto* screen = open<dbObjektwahlEventModel>(QStringLiteral("KUNDE"), &session);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(click(screen, "FindStartSearch"));
        ASSERT_TRUE(searchEnded(screen));
        ASSERT_TRUE(screen->moreAvailable()) << "the first search leaves more hits";
        if (inTheCriteria) {
            s3Table* criteria = screen->criteriaTable();
            const int name = columnNamed(criteria, "NAME");
            ASSERT_GE(name, 0);
            clickCell(criteria, 0, name);
            typeKeys(QStringLiteral("berg"));
            // Return ends the cell's edit first, as in every table.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return cell(criteria, 0, name) == QLatin1String("berg") && screen->isAktFrameEventsOn(); }));
        } else {
            QWidget* input = inputWidget(field(screen, "suchbegriff"));
            ASSERT_NE(input, nullptr);
            QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
            QTest::keyClicks(input, QStringLiteral("berg"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return screen->isSearching() || shown(screen->resultTable()) == expected; }));
        ASSERT_TRUE(searchEnded(screen));
        EXPECT_EQ(shown(screen->resultTable()), expected) << "the customers the new word finds, and only they";
        if (!inTheCriteria)
            picture(screen, GetParam() == Look::Qt ? "selection-berg-return.qt.png" : "selection-berg-return.native.png");
        screen->aktFrame()->qWidget()->window()->close();
        ASSERT_TRUE(commandDone(session));
    }
}

TEST_P(ObjectSelection, APatternFindsTheMatchingCustomersAndAHitOpensAsItsRecord)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    picture(screen, GetParam() == Look::Qt ? "selection-empty.qt.png" : "selection-empty.native.png");
    // Before any search the criteria table shows its bounds whole.
    s3Table* criteria = screen->criteriaTable();
    ASSERT_NE(criteria, nullptr);
    ASSERT_GT(criteria->rowCount(), 0);
    EXPECT_GE(criteria->visibleRowCount(), criteria->rowCount());
    // Each of its rows says which bound it holds.
    for (int row = 0; row < criteria->rowCount(); ++row)
        EXPECT_EQ(criteria->rowLabelText(row), s3GetMessageText(row % 2 == 0 ? 11108 : 11109)) << row;
    ASSERT_TRUE(typeInto(screen, "suchbegriff", QStringLiteral("berg*")));
    ASSERT_TRUE(click(screen, "FindStartSearch"));
    ASSERT_TRUE(searchEnded(screen));
    s3Table* results = screen->resultTable();
    ASSERT_NE(results, nullptr);
    const QVector<qint64> expected = stored(QStringLiteral("berg*"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(shown(results), expected)
        << "every customer the pattern matches, in the list's order";
    const int name = columnNamed(results, "NAME");
    ASSERT_GE(name, 0);
    for (int row = 0; row < results->rowCount(); ++row)
        EXPECT_TRUE(cell(results, row, name).startsWith(QStringLiteral("Berg")))
            << qPrintable(cell(results, row, name));
    picture(screen, GetParam() == Look::Qt ? "selection.qt.png" : "selection.native.png");

    // The clerk opens the second hit to change it.
    clickCell(results, 1, name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    dbEventModel* record = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (s3EventModel* model : s3EventModel::allModels())
            if (auto* s = s3AsDbEventModel(model); s && s != screen &&
                                                   !s3AsObjektwahlEventModel(s) && s->aktFrame() &&
                                                   s->isAktFrameEventsOn())
                record = s;
        return record != nullptr;
    }));
    EXPECT_EQ(record->screenMode(), 4) << "opened to be changed";
    EXPECT_EQ(field(record, "KDNR")->text().toLongLong(), expected.value(1));
}

// The hit list at its default size shows every heading whole in either
// language: after the first search, after a search for all (Shift+F8, whose
// hits hold longer names and phone numbers than the first ones), and after a
// hit was opened, saved and the search run again.
TEST_P(ObjectSelection, EveryHeadingShowsWholeAfterEachSearchAndAfterASave)
{
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        // The articles and orders first, then the customers to change, each
        // in a window of its own that becomes the active one as it opens.
        for (const char* other : {"ARTIKEL", "AUFTRAG"}) {
            SCOPED_TRACE(other);
            Session* otherSession = nullptr;
            auto* list = open<dbObjektwahlEventModel>(QString::fromLatin1(other), &otherSession);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(click(list, "FindStartSearch"));
            ASSERT_TRUE(searchEnded(list));
            ASSERT_GT(list->resultTable()->rowCount(), 1);
            EXPECT_EQ(cutHeadings(list->resultTable()), QStringList());
            EXPECT_EQ(cutHeadings(list->criteriaTable()), QStringList());
            QTest::keyClick(shownWidget(list->aktFrame()), Qt::Key_W, Qt::ControlModifier);
            ASSERT_TRUE(commandDone(otherSession));
        }
        Session* session = nullptr;
        auto* screen = open<dbObjektwahlEventModel>(QStringLiteral("KUNDE"), &session);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(click(screen, "FindStartSearch"));
        ASSERT_TRUE(searchEnded(screen));
        s3Table* results = screen->resultTable();
        ASSERT_NE(results, nullptr);
        ASSERT_GT(results->rowCount(), 1);
        EXPECT_EQ(cutHeadings(results), QStringList());
        EXPECT_EQ(cutHeadings(screen->criteriaTable()), QStringList());
        picture(screen, (std::string("selection-hits.") + language + "." + lookName(GetParam()) + ".png").c_str());
        ASSERT_LT(results->rowCount(), customers()) << "the first hits, not all of them";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier);
        ASSERT_TRUE(waitFor([&] { return results->rowCount() == customers(); })) << results->rowCount() << " hits";
        ASSERT_TRUE(searchEnded(screen));
        EXPECT_EQ(cutHeadings(results), QStringList()) << "after a search for all";
        EXPECT_EQ(cutHeadings(screen->criteriaTable()), QStringList()) << "after a search for all";
        picture(screen, (std::string("selection-all.") + language + "." + lookName(GetParam()) + ".png").c_str());

        // The second hit changed, saved, and the search again.
        clickCell(results, 1, columnNamed(results, "NAME"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        dbEventModel* record = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (s3EventModel* model : s3EventModel::allModels())
                if (auto* s = s3AsDbEventModel(model);
                    s && s != screen && !s3AsObjektwahlEventModel(s) && s->aktFrame() && s->isAktFrameEventsOn())
                    record = s;
            return record != nullptr;
        }));
        QPointer<s3DocWindow> recordFrame = record->aktFrame();
        ASSERT_TRUE(waitFor([&] { return shownWidget(recordFrame)->window()->isActiveWindow(); }));
        ASSERT_TRUE(typeInto(record, "TELEFON", QStringLiteral("030 123456")));
        ASSERT_TRUE(click(record, "FileSaveClose"));
        ASSERT_TRUE(waitFor([&] { return recordFrame.isNull() || !recordFrame->isVisible(); }));
        shownWidget(screen->aktFrame())->window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return shownWidget(screen->aktFrame())->window()->isActiveWindow(); }));
        ASSERT_TRUE(click(screen, "FindStartSearch"));
        ASSERT_TRUE(searchEnded(screen));
        EXPECT_EQ(cutHeadings(results), QStringList());
        EXPECT_EQ(cutHeadings(screen->criteriaTable()), QStringList());
        picture(screen, (std::string("selection-saved.") + language + "." + lookName(GetParam()) + ".png").c_str());
        QTest::keyClick(shownWidget(screen->aktFrame()), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(commandDone(session));
    }
}

// The search windows' titles as the German clerk reads them: umlauts
// written as such, also where they pass the wire.
TEST_P(ObjectSelection, GermanTitlesSpellTheirUmlauts)
{
    setLanguage("D");
    const struct
    {
        const char* command;
        const char* title;
    } kTitles[] = {
        {"KUNDE", "Suche - Kunden suchen"},
        {"ARTIKEL", "Suche - Artikel suchen"},
        {"AUFTRAG", "Suche - Aufträge suchen"},
    };
    for (const auto& t : kTitles) {
        SCOPED_TRACE(t.command);
        Session* session = nullptr;
        auto* screen = open<dbObjektwahlEventModel>(QString::fromLatin1(t.command), &session);
        ASSERT_NE(screen, nullptr);
        QWidget* window = shownWidget(screen->aktFrame())->window();
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(t.title));
        picture(screen, (std::string("selection-title.") + t.command + "." + lookName(GetParam()) + ".png").c_str());
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(commandDone(session));
    }
}

// The same on a display of its own under openbox: its fonts are smaller
// beside the row numbers, the cell padding and the scroll bar, which take as
// many pixels as before, and so leave less room for the headings.
TEST(ObjectSelectionHeadingsUnderAWindowManager, ShowWholeAfterEachSearchAndAfterASave)
{
    if (underWindowManager())
        GTEST_SKIP() << "the run under the window manager itself";
    runUnderWindowManager(QStringLiteral("BothLooks/ObjectSelection.EveryHeadingShowsWholeAfterEachSearchAndAfterASave/*"), 2);
}

TEST_P(LargeSelection, TenThousandHitsArriveAsTheClerkPagesDown)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(click(screen, "FindStartSearch"));
    ASSERT_TRUE(searchEnded(screen));
    s3Table* results = screen->resultTable();
    const int first = results->rowCount();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, 10000) << "a first portion, not everything";
    EXPECT_TRUE(screen->moreAvailable());

    // Page Down on the last row brings the next portion.
    clickCell(results, first - 1, 0);
    ASSERT_TRUE(pressInResults(screen, Qt::Key_PageDown));
    EXPECT_GT(results->rowCount(), first);

    // Ctrl+End goes to the last row; there it brings the rest.
    ASSERT_TRUE(pressInResults(screen, Qt::Key_End, Qt::ControlModifier));
    ASSERT_EQ(results->rowSelection(), results->lastRowIndex());
    ASSERT_TRUE(pressInResults(screen, Qt::Key_End, Qt::ControlModifier));
    ASSERT_EQ(results->rowCount(), 10000);
    EXPECT_FALSE(screen->moreAvailable());
    EXPECT_EQ(shown(results), stored(QString())) << "each customer once, in the list's order";
}

// The server reads the next portion while the clerk looks at the last one: a
// customer saved meanwhile shows as saved when the clerk pages on.
TEST_P(LargeSelection, ACustomerSavedBetweenTwoPortionsShowsAsSavedInTheNext)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(click(screen, "FindStartSearch"));
    ASSERT_TRUE(searchEnded(screen));
    s3Table* results = screen->resultTable();
    const int first = results->rowCount();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(screen->moreAvailable());
    const QVector<qint64> all = stored(QString());
    ASSERT_GT(all.size(), first);
    erpRecord customer;
    ASSERT_TRUE(records().read(erpKind::Customer, all.at(first), &customer));
    const QString city = QStringLiteral("Neustadt am Rande");
    customer.header.insert(CustCity, city);
    ASSERT_TRUE(records().write(erpKind::Customer, &customer)) << qPrintable(records().lastError());

    clickCell(results, first - 1, 0);
    ASSERT_TRUE(pressInResults(screen, Qt::Key_PageDown));
    ASSERT_GT(results->rowCount(), first);
    QStringList cells;
    for (int c = 0; c < results->columnCount(); ++c)
        cells.append(cell(results, first, c));
    EXPECT_TRUE(cells.contains(city)) << qPrintable(cells.join(QLatin1String(" | ")));
    EXPECT_EQ(shown(results), all.mid(0, results->rowCount()));
}

// A search for all asks for each next portion before it writes the last one:
// customers saved while it runs, one already shown and one still to come,
// leave every customer shown once, in the list's order, the one to come as saved.
TEST_P(LargeSelection, CustomersSavedWhileASearchForAllRunsShowOnceEachInTheirPlace)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    s3Table* results = screen->resultTable();
    const QVector<qint64> all = stored(QString());
    ASSERT_EQ(all.size(), 10000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    ASSERT_TRUE(waitFor([&] { return screen->isSearching() && results->rowCount() >= 256; }));
    const QString city = QStringLiteral("Neustadt am Rande");
    for (const int index : {10, 9000}) {
        erpRecord customer;
        ASSERT_TRUE(records().read(erpKind::Customer, all.at(index), &customer));
        customer.header.insert(CustCity, city);
        ASSERT_TRUE(records().write(erpKind::Customer, &customer)) << qPrintable(records().lastError());
    }
    ASSERT_TRUE(screen->isSearching()) << "saved while the search ran";
    ASSERT_TRUE(searchEnded(screen));
    ASSERT_EQ(results->rowCount(), 10000);
    EXPECT_EQ(shown(results), all) << "each customer once, in the list's order";
    QStringList cells;
    for (int c = 0; c < results->columnCount(); ++c)
        cells.append(cell(results, 9000, c));
    EXPECT_TRUE(cells.contains(city)) << qPrintable(cells.join(QLatin1String(" | ")));
}

TEST_P(LargeSelection, TheFirstRowsOfASearchForAllShowBeforeTheRestArrive)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    s3Table* results = screen->resultTable();
    FirstPaint first(results, cellArea(results));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    ASSERT_TRUE(searchEnded(screen));
    ASSERT_EQ(results->rowCount(), 10000);
    EXPECT_GT(first.rows, 0);
    // The stand-in server pushes the first 64 hits ahead of the first portion's answer.
    EXPECT_EQ(first.rows, 64) << "the first batch is painted before the rows after it are in";
}

TEST_P(LargeSelection, ASearchForAllPaintsItsRowsAtMostEveryTenthOfASecondAndAllOfThemAtTheEnd)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    s3Table* results = screen->resultTable();
    PaintCount count(results, cellArea(results));
    HoldWatch hold(screen, results);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    ASSERT_TRUE(searchEnded(screen));
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(results->rowCount(), 10000);
    // A pushed batch of 64 and 40 portion answers: one paint each is what the
    // hold keeps away. Besides the first rows, the end and the status and
    // scroll bar repaints around them, one paint a tenth of a second (doubled
    // for a paint let go late on a loaded machine).
    EXPECT_LE(count.paints, 8 + 2 * int(elapsed / 100)) << "in " << elapsed << " ms";
    // Batches that come faster than the hold find the table held, at any speed.
    EXPECT_TRUE(hold.unheld.isEmpty()) << hold.unheld.size() << " of " << hold.closeBatches << " close batches ("
                                       << hold.batches << " in all) not held: "
                                       << qPrintable(hold.unheld.join(QLatin1String("; ")));
    EXPECT_TRUE(waitFor([&] { return count.lastRows == 10000; }))
        << "the last paint shows the table with every row in: " << count.lastRows;
}

// The fill timing of a search for all: each batch's time, and the running sum
// of them, not of the time since the first rows.
TEST_P(LargeSelection, TheFillTraceSumsTheTimesOfTheBatches)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    struct Flag
    {
        Flag() { glob::testFlags()->insert(371); }
        ~Flag() { glob::testFlags()->remove(371); }
    } flag;
    TraceLines trace;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    ASSERT_TRUE(searchEnded(screen));
    ASSERT_EQ(screen->resultTable()->rowCount(), 10000);
    const QRegularExpression timing(QStringLiteral("t = \\d+ \\+ \\d+ = (\\d+) sumFillTable2   = (\\d+) ms"));
    qint64 batches = 0, sum = 0, total = -1;
    for (const QString& line : TraceLines::lines()) {
        const QRegularExpressionMatch m = timing.match(line);
        if (!m.hasMatch())
            continue;
        ++batches;
        sum += m.captured(1).toLongLong();
        total = m.captured(2).toLongLong();
    }
    ASSERT_GT(batches, 1);
    // Each batch's own watch starts a little before its times are read.
    EXPECT_GE(total, sum);
    EXPECT_LE(total, sum + batches) << batches << " batches";
}

TEST_P(LargeSelection, ARunningSearchStopsAtTheButtonAndGoesOnWhenAsked)
{
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    s3Table* results = screen->resultTable();
    // One text serves the running search and the stopped one with more hits
    // to come: it says what holds in both, the hits so far and that more may follow.
    const QString hitsSoFar = s3GetMessageText(2455);
    const QStringList around = hitsSoFar.split(QStringLiteral("%1"));
    ASSERT_EQ(around.size(), 2) << qPrintable(hitsSoFar);
    const QRegularExpression running(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(around.at(0)) + QStringLiteral("[0-9]+") + QRegularExpression::escape(around.at(1))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    // The status line says the search runs from its start, before any row came.
    ASSERT_TRUE(waitFor([&] { return screen->isSearching(); }));
    EXPECT_TRUE(running.match(searchStatus(screen)).hasMatch()) << qPrintable(searchStatus(screen));
    ASSERT_TRUE(waitFor([&] { return screen->isSearching() && results->rowCount() >= 256; }));
    const QString whileSearching = searchStatus(screen);
    EXPECT_TRUE(running.match(whileSearching).hasMatch()) << qPrintable(whileSearching);
    ASSERT_TRUE(click(screen, "FindStopSearch"))
        << "the stop button takes clicks while the screen waits";
    ASSERT_TRUE(searchEnded(screen));
    const int stopped = results->rowCount();
    EXPECT_LT(stopped, 10000);
    EXPECT_TRUE(screen->moreAvailable());
    EXPECT_EQ(searchStatus(screen), hitsSoFar.arg(stopped)) << "the count of the list as it stands";
    for (const char* claim : {"such", "search", "...", "\u2026"})
        EXPECT_FALSE(hitsSoFar.contains(QString::fromUtf8(claim), Qt::CaseInsensitive))
            << "nothing searches once the search stopped: " << qPrintable(hitsSoFar);

    // A click that comes while the screen still hands on input it held
    // back is held too and follows it.
    ASSERT_TRUE(click(screen, "FindContinueSearch"));
    ASSERT_TRUE(waitFor([&] { return results->rowCount() > stopped; }))
        << "the search goes on where it stopped";
    ASSERT_TRUE(searchEnded(screen));
    const QVector<qint64> all = stored(QString());
    EXPECT_EQ(shown(results), all.mid(0, results->rowCount()));
}

// A second search window opens one caption height down and to the right of the
// first, not exactly on top of it, and the window menu lists both: on a
// desktop, under a window manager that places windows too.
TEST_P(ObjectSelection, ASecondSearchWindowOpensBesideTheFirst)
{
    dbObjektwahlEventModel* first = openSelection();
    ASSERT_NE(first, nullptr);
    dbObjektwahlEventModel* second = openSelection();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_TRUE(s3EventModel::windowMenuModels().contains(first));
    EXPECT_TRUE(s3EventModel::windowMenuModels().contains(second));
    const int step = qMax(1, s3GetCaptionHeight());
    const QRect area = s3GetWorkArea();
    QRect a, b;
    bool maximized = false;
    first->aktFrame()->geometryToSave(a, maximized);
    if (a.width() + step > area.width() || a.height() + step > area.height()) {
        // The offscreen platform's screen has no room to set two search
        // windows apart: a desktop's has, and the test runs again on one.
        ASSERT_FALSE(underWindowManager()) << "a screen of " << area.width() << "x" << area.height()
                                           << " has no room to set two search windows apart";
        runThisTestUnderWindowManager();
        return;
    }
    // A window manager may still be placing the frames: wait until they settle apart.
    const bool apart = waitFor([&] {
        first->aktFrame()->geometryToSave(a, maximized);
        second->aktFrame()->geometryToSave(b, maximized);
        return std::abs(a.left() - b.left()) >= step || std::abs(a.top() - b.top()) >= step;
    });
    EXPECT_TRUE(apart) << "first at " << a.left() << "," << a.top() << ", second at " << b.left() << "," << b.top();
}

// A selection the server flags so searches for every record as it opens,
// without a key: the way the end-to-end benchmark starts its search.
TEST_P(LargeSelection, ASelectionTheServerFlagsSearchesForAllAsItOpens)
{
    Session* session = connectSession();
    ASSERT_NE(session, nullptr);
    const QSet<s3EventModel*> before(s3EventModel::allModels().begin(), s3EventModel::allModels().end());
    do_send_komInterpret(session->model, 20, s3Literal("KUNDE ALLE"), true);
    // The screen takes no input while its search runs: it is found by its table.
    QPointer<dbObjektwahlEventModel> screen;
    ASSERT_TRUE(waitFor([&] {
        for (s3EventModel* model : s3EventModel::allModels())
            if (!before.contains(model))
                if (auto* s = qobject_cast<dbObjektwahlEventModel*>(model))
                    if (s->resultTable() != nullptr && s->resultTable()->rowCount() == 10000)
                        screen = s;
        return !screen.isNull();
    },
                        60000))
        << "every customer arrives without a key";
    s3Table* results = screen->resultTable();
    ASSERT_TRUE(searchEnded(screen));
    ASSERT_EQ(results->rowCount(), 10000);
    EXPECT_FALSE(screen->moreAvailable());
    EXPECT_EQ(shown(results), stored(QString()));
}

namespace {

// The records a search finds, as the server sends their rows.
QVector<erpHit> hitsOf(erpDatabase& records, erpKind kind, const QString& pattern)
{
    erpCriteria criteria;
    criteria.pattern = pattern;
    QVector<erpHit> hits;
    bool more = false;
    records.search(kind, criteria, QByteArray(), 1000000, &hits, &more);
    return hits;
}

// Every cell of the table's rows against the records' rows (`hits`, the row
// of each table row), each text cut to its column's length as a cell keeps
// it; the first few differences are told.
void expectCells(s3Table* table, const QVector<erpHit>& hits, const QVector<int>& rowOfHit = {})
{
    int wrong = 0;
    for (int row = 0; row < table->rowCount() && wrong < 5; ++row) {
        const erpHit& hit = hits.at(rowOfHit.isEmpty() ? row : rowOfHit.at(row));
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString expected = hit.cells.value(c).left(table->column(c)->maxChar());
            const QString shown = table->cellText(s3TableCell(table, row, c));
            if (shown != expected && ++wrong <= 5)
                ADD_FAILURE() << "row " << row << ", column " << c << ": " << qPrintable(shown) << " instead of "
                              << qPrintable(expected);
        }
    }
}

// A click on a column's heading, in either look.
void clickHeading(s3Table* table, int column)
{
    if (s3TableQt* qt = table->toTableQt()) {
        QHeaderView* header = qt->view()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 3, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    s3TableWin* win = table->toTableWin();
    QWidget* grid = QWidgetFromWindow(reinterpret_cast<HWND>(win->dataTable()->winId()));
    const QRect heading = table->cellRect(s3TableCell(table, s3TableCell::HeadingRow, column));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->mapFromGlobal(QPoint(heading.left() + heading.width() / 3, heading.center().y())));
}

} // namespace

// A result table shows what the server sent, cell by cell, while the socket
// reads later portions into the rows of earlier ones: through a search for
// all, a second search and the list sorted by a column. Names with umlauts,
// one longer than a cell holds, neighbours with the same name and town; in
// the articles' list a credit (a negative price) among prices and units that
// repeat the row above's, and the tips of those cells. (The selection's
// columns come without value colours; red amounts and check boxes of rows
// filled the same way are checked at the table.)
TEST_P(LargeSelection, EveryCellShowsWhatTheServerSentThroughASecondSearchAndASort)
{
    const QVector<qint64> all = stored(QString());
    const QString longName = QStringLiteral("Überlänge ") + QString(310, QChar(0x00C4));
    const struct
    {
        int index;
        QString name;
        QString city;
    } changes[] = {{300, QStringLiteral("Jürgen Müller-Lüdenscheidt"), QStringLiteral("Großröhrsdorf")},
                   {301, QStringLiteral("Jürgen Müller-Lüdenscheidt"), QStringLiteral("Großröhrsdorf")},
                   {302, QStringLiteral("Jürgen Müller-Lüdenscheidt Söhne"), QStringLiteral("Łódź")},
                   {5000, longName, QStringLiteral("Köln")}};
    for (const auto& change : changes) {
        erpRecord customer;
        ASSERT_TRUE(records().read(erpKind::Customer, all.at(change.index), &customer));
        customer.header.insert(CustName, change.name);
        customer.header.insert(CustCity, change.city);
        ASSERT_TRUE(records().write(erpKind::Customer, &customer)) << qPrintable(records().lastError());
    }
    dbObjektwahlEventModel* screen = openSelection();
    ASSERT_NE(screen, nullptr);
    s3Table* results = screen->resultTable();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier); // search all
    ASSERT_TRUE(searchEnded(screen));
    ASSERT_EQ(results->rowCount(), 10000);
    {
        SCOPED_TRACE("search for all");
        expectCells(results, hitsOf(records(), erpKind::Customer, QString()));
    }

    // A second search: the first rows of the customers whose names begin with J.
    ASSERT_TRUE(typeInto(screen, "suchbegriff", QStringLiteral("j*")));
    ASSERT_TRUE(click(screen, "FindStartSearch"));
    ASSERT_TRUE(searchEnded(screen));
    const QVector<erpHit> hits = hitsOf(records(), erpKind::Customer, QStringLiteral("j*"));
    ASSERT_GT(results->rowCount(), 10);
    ASSERT_LE(results->rowCount(), hits.size());
    {
        SCOPED_TRACE("second search");
        expectCells(results, hits);
    }

    // Sorted by town: every row still holds one customer's cells, the towns in order.
    const int town = columnNamed(results, "ORT");
    const int number = columnNamed(results, "KDNR");
    ASSERT_GE(town, 0);
    clickHeading(results, town);
    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));
    QHash<QString, int> hitOfNumber;
    for (int i = 0; i < hits.size(); ++i)
        hitOfNumber.insert(hits.at(i).cells.value(number), i);
    QVector<int> rowOfHit;
    for (int row = 0; row < results->rowCount(); ++row) {
        ASSERT_TRUE(hitOfNumber.contains(cell(results, row, number))) << row;
        rowOfHit.append(hitOfNumber.value(cell(results, row, number)));
        if (row > 0) {
            EXPECT_LE(QString::compare(cell(results, row - 1, town), cell(results, row, town), Qt::CaseInsensitive), 0)
                << row;
        }
    }
    EXPECT_NE(rowOfHit.first(), 0) << "the order changed";
    {
        SCOPED_TRACE("sorted");
        expectCells(results, hits, rowOfHit);
    }

    // The articles' list: cells, colours and tips of a few rows on the screen.
    const struct
    {
        QString name;
        QString unit;
        QString price;
    } articles[] = {{QStringLiteral("Zaunkönig Schraube M4"), QStringLiteral("Stück"), QStringLiteral("0.25")},
                    {QStringLiteral("Zaunkönig Schraube M5"), QStringLiteral("Stück"), QStringLiteral("0.25")},
                    {QStringLiteral("Zaunkönig Gutschrift"), QStringLiteral("Pauschale"), QStringLiteral("-12.50")},
                    {QStringLiteral("Zaunkönig ") + longName, QStringLiteral("Stück"), QStringLiteral("3.00")}};
    for (const auto& a : articles) {
        erpRecord article;
        article.header = {{ArtName, a.name}, {ArtUnit, a.unit}, {ArtPrice, a.price}};
        ASSERT_TRUE(records().write(erpKind::Article, &article)) << qPrintable(records().lastError());
    }
    auto* list = open<dbObjektwahlEventModel>(QStringLiteral("ARTIKEL"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(typeInto(list, "suchbegriff", QStringLiteral("zaunk*")));
    ASSERT_TRUE(click(list, "FindStartSearch"));
    ASSERT_TRUE(searchEnded(list));
    s3Table* found = list->resultTable();
    ASSERT_EQ(found->rowCount(), 4);
    expectCells(found, hitsOf(records(), erpKind::Article, QStringLiteral("zaunk*")));
    const int price = columnNamed(found, "PREIS");
    const int name = columnNamed(found, "BEZ");
    const int unit = columnNamed(found, "EINHEIT");
    ASSERT_GE(price, 0);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // A cell's tip is its text where the cell may not show it whole: the
        // name longer than the cell holds has it.
        for (const int c : {name, unit, price}) {
            const QString tip = found->cellToolTip(s3TableCell(found, row, c));
            EXPECT_TRUE(tip.isEmpty() || tip == cell(found, row, c)) << qPrintable(tip);
        }
        if (row == 3) {
            EXPECT_EQ(QString(found->cellToolTip(s3TableCell(found, row, name))), cell(found, row, name));
        }
    }
    EXPECT_EQ(cell(found, 3, name).size(), found->column(name)->maxChar());
}
