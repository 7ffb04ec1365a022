// The table's shared rules on the real table of each look: header clicks and
// the sort keys they note, column groups with their moves, marks and locks,
// widths fitted to the texts and shared out, the user's column order through
// the user's column file, rows and their order, tips, and what the table
// makes of server values that do not fit.
#include "table_fixture.h"

#include "frame/s3findcriteria.h"
#include "widget/table/s3columnconfiguration.h"
#include "widget/table/s3tableheaderview.h"
#include "widget/table/s3tablemakers.h"
#include "widget/table/s3tablemodel.h"

#include <core/s3columnconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3useroptions.h>

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

struct Keys
{
    int col[3];
    bool asc[3];
    bool operator==(const Keys& o) const
    {
        for (int k = 0; k < 3; ++k)
            if (col[k] != o.col[k] || (col[k] >= 0 && asc[k] != o.asc[k]))
                return false;
        return true;
    }
};

std::ostream& operator<<(std::ostream& os, const Keys& k)
{
    for (int i = 0; i < 3; ++i)
        os << "(" << k.col[i] << (k.asc[i] ? "+" : "-") << ")";
    return os;
}

Keys keysOf(const s3Table* table)
{
    Keys k;
    table->sortKeys(k.col[0], k.asc[0], k.col[1], k.asc[1], k.col[2], k.asc[2]);
    return k;
}

// The trace lines written while alive.
struct TableTraceLines
{
    TableTraceLines()
    {
        all().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool endOfLine) {
            current() += piece;
            if (endOfLine) {
                all() << current();
                current().clear();
            }
        });
    }
    ~TableTraceLines() { s3TestausProxy::instance()->setCallback(nullptr); }
    QStringList filter(const char* word) const { return all().filter(QLatin1String(word)); }
    static QStringList& all()
    {
        static QStringList lines;
        return lines;
    }
    static QString& current()
    {
        static QString line;
        return line;
    }
};

class TableRules : public TableLooks
{
protected:
    void clickHeading(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (view()) {
            QHeaderView* header = view()->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 3, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
        } else {
            const QRect heading = table->cellRect(s3TableCell(table, s3TableCell::HeadingRow, column));
            const QPoint at = cellArea()->mapFromGlobal(QPoint(heading.left() + heading.width() / 3, heading.center().y()));
            QTest::mouseClick(cellArea(), Qt::LeftButton, modifiers, at);
        }
        QApplication::processEvents();
    }
    QVector<int> visualOrder() const
    {
        QVector<int> order;
        for (int v = 0; v < table->columnCount(); ++v)
            order << table->logicalColumnIndex(v);
        return order;
    }
};

TEST_P(TableRules, HeadingClicksAskTheScreenToSortByUpToThreeKeys)
{
    sendRows({{"B", "2", false, "Nord", ""}, {"A", "1", true, "Sued", ""}});
    // The screen notes the key the click asked for, as a database screen does
    // before it sends the sort request.
    QStringList asked;
    screen->onEvent = [&](s3Event& event) {
        if (!event.isActionType())
            return;
        const bool more = event.actionName() == QLatin1String("TabelleSpalteSortierenZusaetzlich");
        if (more || event.actionName() == QLatin1String("TabelleSpalteSortieren")) {
            asked << QStringLiteral("%1%2").arg(more ? "+" : "").arg(event.columnIndex());
            table->merkSort(event.columnIndex(), more);
        }
    };
    focusTable();
    clickHeading(Quantity);
    clickHeading(Quantity);
    clickHeading(Article, Qt::ControlModifier);
    clickHeading(Store, Qt::ControlModifier);
    clickHeading(Pin, Qt::ControlModifier); // a fourth key: refused, the keys stay
    clickHeading(Store, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList({"1", "1", "+0", "+3", "+4", "+3"}));
    EXPECT_EQ(keysOf(table), (Keys{{Quantity, Article, Store}, {false, true, false}}));
    // Where the headings show the keys as arrows, a short heading ("Menge")
    // still shows whole beside its arrow.
    if (view()) {
        QHeaderView* header = view()->horizontalHeader();
        const QFontMetrics metrics(header->font());
        const int arrow = qMax(metrics.lineSpacing() - 1, 16) / 4 * 4;
        for (const int c : {Quantity, Article, Store}) {
            SCOPED_TRACE(c);
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(table->columnTitle(c)) + arrow + 3 * margin);
        }
    }
    // Alt marks the column instead; a lone row never sorts.
    clickHeading(Delivered, Qt::AltModifier);
    EXPECT_TRUE(table->isColumnMarked(Delivered));
    table->removeRows(1, 1);
    clickHeading(Article);
    EXPECT_EQ(asked.size(), 6);
    // The sort request of the keys as the table remembers them, step by step.
    struct Step
    {
        int column;
        bool zusatz;
        bool noted;
        Keys keys;
    } steps[] = {
        {4, false, true, {{4, -1, -1}, {true, true, true}}},
        {4, false, true, {{4, -1, -1}, {false, true, true}}},
        {2, true, true, {{4, 2, -1}, {false, true, true}}},
        {2, true, true, {{4, 2, -1}, {false, false, true}}},
        {3, true, true, {{4, 2, 3}, {false, false, true}}},
        {1, true, false, {{4, 2, 3}, {false, false, true}}},
        {2, false, true, {{2, -1, -1}, {true, true, true}}},
        // A freed key starts ascending again when it is added next.
        {3, true, true, {{2, 3, -1}, {true, true, true}}},
    };
    table->resetSortKeys();
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(s.zusatz ? "+" : "").arg(s.column).toStdString());
        EXPECT_EQ(table->merkSort(s.column, s.zusatz), s.noted);
        EXPECT_EQ(keysOf(table), s.keys);
    }
    // Opening an editor drops them all.
    table->setCurrentCell(0, Article);
    table->doEditCurrentCell();
    EXPECT_EQ(keysOf(table), (Keys{{-1, -1, -1}, {true, true, true}}));
}

// A table of article, two select buttons behind it, quantity and a select
// button, delivered: the groups [0,2], [3,4], [5].
const char* groupsLayout()
{
    return "DIALOG NAME \"gruppen\" TEXT \"Gruppen\";\n"
           "TABLE NAME \"t\" EDITABLE DIM 50 6;\n"
           "  EDIT NAME \"artikel\" TEXT \"Artikel\" DIM 10 1;\n"
           "  BUTTON NAME \"wahl1\" TEXT \"\" CELLTYPE \"selectButton\";\n"
           "  BUTTON NAME \"wahl2\" TEXT \"\" CELLTYPE \"selectButton\";\n"
           "  EDIT NAME \"menge\" TEXT \"Menge\" DIM 6 1;\n"
           "  BUTTON NAME \"wahl3\" TEXT \"\" CELLTYPE \"18\";\n"
           "  CHECKBOX NAME \"geliefert\" TEXT \"Geliefert\";\n"
           "END\n"
           "END\n";
}

TEST_P(TableRules, ColumnsMoveByWholeGroupsAndTheirOrderComesBackFromTheUsersFile)
{
    QString error;
    auto* screenOfGroups = new RecordingModel;
    s3DocWindow* groups = buildLayout(QString::fromLatin1(groupsLayout()), GetParam(), &error, {}, screenOfGroups);
    ASSERT_NE(groups, nullptr) << error.toStdString();
    s3Table* t = s3IWidget::toTable(widgetNamed(groups, QStringLiteral("t")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columnGroup(1).min(), 0);
    EXPECT_EQ(t->columnGroup(1).max(), 2);
    EXPECT_EQ(t->columnGroup(4).min(), 3);
    EXPECT_EQ(QVector<int>({t->columnGroupNumber(0), t->columnGroupNumber(1), t->columnGroupNumber(3), t->columnGroupNumber(5)}),
              QVector<int>({1, 0, 2, 3}));

    struct Check
    {
        int insert, move;
        bool allowed;
        int message;
    } checks[] = {
        {-2, 3, false, 7795},
        {6, 3, false, 7795},
        {0, 6, false, 7796},
        {0, 0, false, 7794},
        {3, 0, false, 7794},
        {5, 3, false, 7794},
        {1, 3, true, 8842},
        {0, 3, true, 8842},
        {-1, 0, true, 8843},
        {-1, 5, false, 7794},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(QStringLiteral("%1 before %2").arg(c.move).arg(c.insert).toStdString());
        s3String message;
        EXPECT_EQ(t->canMoveColumn(c.insert, c.move, message), c.allowed);
        EXPECT_EQ(message, s3GetMessageText(c.message));
    }
    const auto order = [t] {
        QVector<int> o;
        for (int v = 0; v < t->columnCount(); ++v)
            o << t->logicalColumnIndex(v);
        return o;
    };
    // The quantity group goes before the article group, select button along.
    screenOfGroups->events.clear();
    EXPECT_TRUE(t->moveColumn(0, 3, true));
    EXPECT_EQ(order(), QVector<int>({3, 4, 0, 1, 2, 5}));
    EXPECT_FALSE(t->moveColumn(42, 3, true)) << "a column number from outside changes nothing";
    EXPECT_EQ(order(), QVector<int>({3, 4, 0, 1, 2, 5}));
    // Marking, then moving the marked column to the end.
    t->markColumn(0);
    EXPECT_TRUE(t->isColumnMarked(2)) << "the mark covers the whole group";
    t->markColumn(3);
    EXPECT_FALSE(t->isColumnMarked(0)) << "one group is marked at a time";
    EXPECT_TRUE(t->isColumnMarked(4));
    EXPECT_TRUE(t->moveMarkedColumn(999));
    EXPECT_EQ(order(), QVector<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(t->isColumnMarked(3)) << "a moved column loses its mark";
    t->markColumn(3);
    t->markColumn(3);
    EXPECT_FALSE(t->isColumnMarked(3)) << "marking the marked column again unmarks it";

    // The order goes into the user's column file and comes back into a new
    // table of the same layout; a damaged entry gives the default order.
    const bool useOrder = glob::userOptions()->useColumnOrder;
    glob::userOptions()->useColumnOrder = true;
    s3ColumnConfig::instance()->clear();
    t->moveColumn(-1, 0, false);
    const QVector<int> moved = order();
    s3StoreColumnConfiguration(t, s3String("gruppen.t"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("userfile.ini"));
    {
        s3Settings settings(file, 0, "user");
        s3ColumnConfig::instance()->save(settings);
    }
    s3ColumnConfig::instance()->clear();
    {
        s3Settings settings(file, 0, "user");
        s3ColumnConfig::instance()->load(settings);
    }
    s3DocWindow* again = buildLayout(QString::fromLatin1(groupsLayout()), GetParam(), &error);
    s3Table* t2 = s3IWidget::toTable(widgetNamed(again, QStringLiteral("t")));
    ASSERT_NE(t2, nullptr);
    EXPECT_TRUE(s3RestoreColumnConfiguration(t2, s3String("gruppen.t")));
    QVector<int> restored;
    for (int v = 0; v < t2->columnCount(); ++v)
        restored << t2->logicalColumnIndex(v);
    EXPECT_EQ(restored, moved);

    struct Text
    {
        const char* what;
        const char* text;
        bool fits;
    } texts[] = {
        {"a name that is no longer the column's", "kunde,4,1", false},
        {"an index past the columns", "menge,99,1", false},
        {"a position past the columns", "menge,4,9", false},
        {"an entry cut short", "menge,4", false},
        {"no number", "menge,vier,1", false},
        {"the default order", "", true},
        {"blanks and doubled commas", " menge , 4 ,, 1 ", true},
    };
    for (const Text& c : texts) {
        SCOPED_TRACE(c.what);
        s3ColumnConfiguration(t2).reset();
        const QVector<int> before = [&] {
            QVector<int> o;
            for (int v = 0; v < t2->columnCount(); ++v)
                o << t2->logicalColumnIndex(v);
            return o;
        }();
        EXPECT_EQ(s3ColumnConfiguration(t2).readFrom(s3String(c.text)), c.fits);
        QVector<int> after;
        for (int v = 0; v < t2->columnCount(); ++v)
            after << t2->logicalColumnIndex(v);
        if (!c.fits) {
            EXPECT_EQ(after, before) << "a text that does not fit changes nothing";
        }
    }
    s3String written;
    s3ColumnConfiguration(t2).writeTo(written);
    EXPECT_EQ(written, s3String("menge,4,1"));
    s3ColumnConfiguration(t2).reset();
    for (int v = 0; v < t2->columnCount(); ++v)
        EXPECT_EQ(t2->logicalColumnIndex(v), v) << "a reset puts every column back, those without a name too";
    glob::userOptions()->useColumnOrder = useOrder;
    s3ColumnConfig::instance()->clear();
    delete again;
    delete groups;
}

TEST_P(TableRules, WidthsFitTheTextsAndTheVisibleWidthIsSharedOut)
{
    sendRows({{"Sechskantschraube M12 x 80", "1200", true, "Nord", "4711"},
              {"Mutter", "7", false, "Sued", "0815"}});
    table->resizeColumnWidth(-1, false, Qt::NoModifier);
    const QFontMetrics cells(table->cellFont());
    const QFontMetrics headings(table->headingFont());
    const int pad = table->cellPadding();
    EXPECT_EQ(table->columnWidth(Article), cells.horizontalAdvance(QStringLiteral("Sechskantschraube M12 x 80")) + pad);
    EXPECT_EQ(table->columnWidth(Quantity), qMax(cells.horizontalAdvance(QStringLiteral("1200")),
                                                 headings.horizontalAdvance(QStringLiteral("Men"))) +
                                                pad);
    // Shift+Ctrl takes the whole heading as well; a reset gives the first widths.
    table->resizeColumnWidth(Quantity, false, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(table->columnWidth(Quantity), headings.horizontalAdvance(QStringLiteral("Menge")) + pad);
    const int first = table->column(Quantity)->m_width;
    table->resizeColumnWidth(-1, true, Qt::NoModifier);
    EXPECT_EQ(table->columnWidth(Quantity), first);
    table->resizeColumnWidth(-2, false, Qt::NoModifier);
    table->resizeColumnWidth(table->columnCount(), false, Qt::NoModifier);
    EXPECT_EQ(table->columnWidth(Quantity), first) << "a column outside the table changes nothing";
    // The PIN column's width says nothing of the PIN.
    EXPECT_EQ(table->cellTextWidth(Pin, 0, -1), 0);
}

TEST_P(TableRules, AColumnIsAsWideAsItsWidestTextNotItsLongest)
{
    // Many texts, the widest shaped among short wide ones and long narrow ones.
    struct Case
    {
        const char* name;
        std::vector<const char*> texts;
    };
    const std::vector<Case> cases = {
        {"short but wide", {"iiiiiiiiiiiiiiiiiiii", "WWWWWWWWWW", "Mutter", "lllllllllllllllllll"}},
        {"the same text many times", {"Schraube", "Schraube", "Schraube M12", "Schraube"}},
        {"kerned pairs", {"AVAVAVAVAV", "To To To To", "WAWAWAWA"}},
        {"outside the basic plane", {"Mutter", "\xF0\x9D\x90\x80\xF0\x9D\x90\x80\xF0\x9D\x90\x80", "iii"}},
        {"blank only", {" ", ""}},
    };
    const QFontMetrics cells(table->cellFont());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->removeAllRows();
        int widest = 0;
        int row = 0;
        for (const char* text : c.texts) {
            send(row++, Article, QString::fromUtf8(text));
            if (!QString::fromUtf8(text).trimmed().isEmpty())
                widest = qMax(widest, cells.horizontalAdvance(QString::fromUtf8(text)));
        }
        EXPECT_EQ(table->cellTextWidth(Article, 0, -1), widest);
    }
}

// The automatic widths read each row once for all its columns: what they
// find of each column is what reading that column alone finds, with the
// columns moved out of their order and a check box and a PIN among them.
TEST_P(TableRules, WidthsMeasuredRowByRowAreThoseOfEachColumnAlone)
{
    for (int row = 0; row < 60; ++row) {
        send(row, Article, row % 7 ? QStringLiteral("Schraube M%1").arg(row) : QString::fromUtf8("\xC3\x84rger WW %1").arg(row));
        send(row, Quantity, QString::number(1000 + row * 37));
        send(row, Delivered, s3BoolText(row % 2 == 0));
        send(row, Store, row == 41 ? QStringLiteral("Hafen am Westkai") : QStringLiteral("Nord"));
        send(row, Pin, QStringLiteral("12345678"));
    }
    ASSERT_TRUE(table->moveColumn(Article, Store, false));
    ASSERT_NE(visualOrder().value(0), Article) << "the columns stand out of their order";
    std::vector<int> columns, alone;
    for (int c = 0; c < table->columnCount(); ++c) {
        columns.push_back(c);
        alone.push_back(table->cellTextWidth(c, 0, -1));
    }
    ASSERT_GT(alone[Article], 0);
    ASSERT_GT(alone[Store], 0);
    table->measureCellTextsAhead(columns);
    for (int c = 0; c < table->columnCount(); ++c)
        EXPECT_EQ(table->cellTextWidth(c, 0, -1), alone[size_t(c)]) << "column " << c;
    EXPECT_EQ(table->cellTextWidth(Pin, 0, -1), 0) << "the PIN column's width says nothing of the PIN";
    table->measureCellTextsAhead({});
    send(60, Store, QStringLiteral("Hafen am Westkai und noch viel weiter"));
    EXPECT_GT(table->cellTextWidth(Store, 0, -1), alone[Store]) << "forgotten: the widths are measured anew";
}

TEST_P(TableRules, ManyTextsOfOneBoundStillFindTheWidestAtTheVeryEnd)
{
    // Hundreds of texts whose characters add up alike (numbers of one length,
    // kerned pairs), each case's widest text last: the width the clerk sees is
    // the plain widest of all, though few of the texts are shaped.
    struct Case
    {
        const char* name;
        int column;
        std::function<QString(int)> text; // the text of row i of 300
        QString last;
    };
    const std::vector<Case> cases = {
        {"numbers of one length", Quantity, [](int i) { return QString::number(10000000 + i * 37); }, "10W00000"},
        {"numbers, a longer one last", Quantity, [](int i) { return QString::number(1000 + i); }, "10000"},
        {"kerned pairs, the unkerned order last", Article, [](int) { return QStringLiteral("AVAVAVAVTaTaTaTa"); },
         "AAAAVVVVTTTTaaaa"},
        {"mixed letters and digits", Article,
         [](int i) { return i % 2 ? QStringLiteral("Kunde %1").arg(i) : QString::fromUtf8("\xC3\x84rger %1").arg(i); },
         "Kunde 300 WW"},
    };
    // Where the cell font kerns, one text adds up wider yet shapes narrower
    // than another: the first fills the column, the second comes last.
    const QFontMetricsF exact(table->cellFont());
    const auto addedUp = [&](const QString& text) {
        qreal sum = 0;
        for (const QChar ch : text)
            sum += exact.horizontalAdvance(QString(ch));
        return sum;
    };
    const QStringList kerned = {"AVAVAVAVAV", "To To To To", "WAWAWAWA", "AVAVAVAV", "AAAAVVVV", "TaTaTaTa",
                                "ToToToTo", "LTLTLTLT", "Yo Yo Yo", "TTTTaaaa", "AAAAAVVV", "P.P.P.P.", "Mutter"};
    QString addsUpWider, shapesWider;
    for (const QString& a : kerned)
        for (const QString& b : kerned)
            if (addsUpWider.isEmpty() && addedUp(a) > addedUp(b) && exact.horizontalAdvance(a) < exact.horizontalAdvance(b)) {
                addsUpWider = a;
                shapesWider = b;
            }
    std::vector<Case> all = cases;
    if (!addsUpWider.isEmpty())
        all.push_back({"kerned, the widest adding up narrower", Article, [&](int) { return addsUpWider; }, shapesWider});
    const QFontMetrics cells(table->cellFont());
    const int pad = table->cellPadding();
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        table->removeAllRows();
        int widest = cells.horizontalAdvance(c.last);
        for (int row = 0; row < 300; ++row) {
            send(row, c.column, c.text(row));
            widest = qMax(widest, cells.horizontalAdvance(c.text(row)));
        }
        send(300, c.column, c.last);
        ASSERT_EQ(table->rowCount(), 301);
        EXPECT_EQ(table->cellTextWidth(c.column, 0, -1), widest);
        table->resizeColumnWidth(c.column, false, Qt::NoModifier);
        const QFontMetrics headings(table->headingFont());
        const int heading = headings.horizontalAdvance(c.column == Quantity ? QStringLiteral("Men") : QStringLiteral("Art"));
        EXPECT_EQ(table->columnWidth(c.column), qMax(widest, heading) + pad);
    }
    if (addsUpWider.isEmpty())
        GTEST_SKIP() << "the cell font kerns none of the pairs tried: no text adds up wider yet shapes narrower";
}

TEST_P(TableRules, ALockedColumnStaysInViewAndAHiddenOneTakesNoPlace)
{
    sendRows({{"Schraube", "10", false, "Nord", ""}, {"Mutter", "20", true, "Sued", ""}});
    for (const int c : {Quantity, Delivered, Store, Pin})
        table->setColumnWidth(c, 400);
    QApplication::processEvents();
    const auto rect = [this](int row, int column) { return table->cellRect(s3TableCell(table, row, column)); };
    // A hidden column leaves no gap: its neighbours meet.
    ASSERT_TRUE(table->stash(s3String("ohneLager")));
    QApplication::processEvents();
    EXPECT_NEAR(rect(0, Pin).left(), rect(0, Delivered).right(), 2);
    ASSERT_TRUE(table->stash(s3String()));

    // Only the native look locks; the Qt look answers that nothing changed.
    const bool locks = GetParam() == Look::Native;
    EXPECT_EQ(table->setColumnLocked(Article, true), locks);
    EXPECT_EQ(table->isColumnLocked(Article), locks);
    const QRect first = rect(0, Article);
    ASSERT_TRUE(table->setFirstVisibleColumn(Store));
    QApplication::processEvents();
    if (locks) {
        EXPECT_EQ(rect(0, Article), first) << "the locked column stays where it was";
        EXPECT_NEAR(rect(0, Store).left(), first.right(), 2) << "the first scrolling column shown follows it";
    } else {
        EXPECT_NEAR(rect(0, Store).left(), first.left(), 2) << "the first column scrolled away";
    }

    // A click on either pane's cell makes that cell current.
    for (const int column : locks ? std::vector<int>{Store, Article} : std::vector<int>{Store}) {
        SCOPED_TRACE(column);
        QTest::mouseClick(cellArea(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, column));
        QApplication::processEvents();
        EXPECT_EQ(table->currentCell().row(), 1);
        EXPECT_EQ(table->currentCell().column(), column);
    }
    EXPECT_EQ(table->setColumnLocked(Article, false), locks);
    EXPECT_FALSE(table->isColumnLocked(Article));
}

TEST_P(TableRules, ANegativeNumberShowsRedInItsCellAndWhileItIsTyped)
{
    // The quantity as a number field of the server: its negative values show red.
    const bool wasOn = glob::userOptions()->useValueColor;
    const std::shared_ptr<void> restore(nullptr, [wasOn](void*) { glob::userOptions()->useValueColor = wasOn; });
    glob::userOptions()->useValueColor = true;
    delete frame; // and its screen
    screen = new RecordingModel;
    QString buildError;
    const QString layout = QString::fromLatin1(orderScreenLayout())
                               .replace(QStringLiteral("EDIT NAME \"menge\""), QStringLiteral("EDIT NAME \"menge\" TYPE \"I\""));
    frame = buildLayout(layout, GetParam(), &buildError, {}, screen);
    ASSERT_NE(frame, nullptr) << buildError.toStdString();
    table = s3IWidget::toTable(widgetNamed(frame, QStringLiteral("positionen")));
    frame->setFrameGeometry(QRect(80, 80, 640, 360));
    frame->show();
    QApplication::setActiveWindow(shownWidget(frame)->window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    sendRows({{"Schraube", "-12", false, "Nord", ""}, {"Mutter", "12", false, "Sued", ""}});

    const auto red = [](const QImage& image, const QRect& r) {
        for (int y = std::max(0, r.top()); y <= std::min(r.bottom(), image.height() - 1); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(r.right(), image.width() - 1); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    const auto cellInFrame = [this](int row) {
        const QRect r = table->cellRect(s3TableCell(table, row, Quantity));
        return QRect(shownWidget(frame)->mapFromGlobal(r.topLeft()), r.size());
    };
    QImage image = shot(frame);
    EXPECT_TRUE(red(image, cellInFrame(0))) << "-12 shows red";
    EXPECT_FALSE(red(image, cellInFrame(1))) << "12 shows in the text colour";

    // Typed over, the minus turns the native editor's text red before the cell
    // takes it (the grid's editor asks its owner for colours as it paints).
    focusTable();
    table->setCurrentCell(1, Quantity);
    type(QStringLiteral("-5"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("-5"));
    if (GetParam() == Look::Native) {
        EXPECT_TRUE(red(editor()->grab().toImage(), editor()->rect())) << "the typed -5 shows red";
    }
    key(Qt::Key_Return);
    key(Qt::Key_Up); // off the current cell's highlight
    image = shot(frame);
    EXPECT_TRUE(red(image, cellInFrame(1))) << "the kept -5 shows red";
}

// A screen that knows its columns' widths, as the object selection does.
class WidthScreen : public RecordingModel
{
public:
    bool columnWidthHint(int column, int& excluded, int& included) override
    {
        if (column < 0 || column >= excludedWidths.size())
            return false;
        excluded = excludedWidths[column];
        included = includedWidths[column];
        return true;
    }
    QVector<int> excludedWidths;
    QVector<int> includedWidths;
};

TEST_P(TableRules, TheAutomaticAdjustmentGivesTheRestToTheColumnsStillOpen)
{
    const char* layout = "DIALOG NAME \"w\" TEXT \"Breiten\";\n"
                         "TABLE NAME \"t\" DIM 40 5;\n"
                         "  EDIT NAME \"a\" TEXT \"A\" READONLY; EDIT NAME \"b\" TEXT \"B\" READONLY; EDIT NAME \"c\" TEXT \"C\" READONLY;\n"
                         "END\nEND\n";
    auto* widths = new WidthScreen;
    widths->excludedWidths = {50, 50, 50};
    widths->includedWidths = {80, 80, 80};
    QString error;
    s3DocWindow* w = buildLayout(QString::fromLatin1(layout), GetParam(), &error, {}, widths);
    ASSERT_NE(w, nullptr) << error.toStdString();
    s3Table* t = s3IWidget::toTable(widgetNamed(w, QStringLiteral("t")));
    for (int c = 0; c < 3; ++c)
        const_cast<s3TableColumn*>(t->column(c))->m_width = 100;
    // 250 pixels to share: the widths with headings fit (240), each grows by 3.
    t->resize(250 + t->verticalScrollBarWidth() + (t->width() - t->contentsWidth()), 100);
    ASSERT_EQ(t->contentsWidth() - t->labelWidth() - t->verticalScrollBarWidth(), 250);
    t->autoAdjustColumns(true, false, false);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t->columnWidth(c), 83) << "column " << c;
    // Enough room for the first widths: every column gets exactly that.
    t->resize(400, 100);
    t->autoAdjustColumns(true, false, false);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t->columnWidth(c), 100) << "column " << c;
    delete w;
}

// What Qt's own model checker finds wrong in the Qt look's model while the
// rows change.
class ModelContract
{
public:
    explicit ModelContract(s3Table* table)
    {
        if (auto* qt = dynamic_cast<s3TableQt*>(table)) {
            s_failures.clear();
            m_previous = qInstallMessageHandler(&ModelContract::collect);
            m_tester = std::make_unique<QAbstractItemModelTester>(
                qt->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        }
    }
    ~ModelContract()
    {
        m_tester.reset();
        if (m_previous)
            qInstallMessageHandler(m_previous);
    }
    QStringList failures() const { return s_failures; }

private:
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
            s_failures << text;
    }
    static inline QStringList s_failures;
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// A new order moves whole rows: each cell's text, tip and protection go with
// their row, in orders of all rows and in the server's swap steps of some, and
// through the row moves, removals and insertions after them; a row appended
// afterwards is still protected as every new row is.
TEST_P(TableRules, ANewRowOrderCarriesEachRowsTextsTipsAndProtectionAlong)
{
    ModelContract contract(table);
    sendRows({{"A", "1", false, "", ""}, {"B", "2", false, "", ""}, {"C", "3", false, "", ""}, {"D", "4", false, "", ""}, {"E", "5", false, "", ""}, {"F", "6", false, "", ""}});
    table->setCellReadOnly(s3TableCell(table, 2, Quantity), true);
    s3WidgetDataItem tip(s3String("B"), s3String("Tipp B"), s3TransparentColor(), s3TransparentColor(), false, 1);
    tip.setColumn(Article);
    screen->setTableData(table, tip);
    // Row by row: the article (- for an inserted empty row) and what its row carries.
    const auto expectRows = [this](const char* articles) {
        ASSERT_EQ(table->rowCount(), int(qstrlen(articles)));
        for (int r = 0; r < table->rowCount(); ++r) {
            SCOPED_TRACE(r);
            const char a = articles[r];
            const QString article = a == '-' ? QString() : QString(QLatin1Char(a));
            EXPECT_EQ(QString(text(r, Article)), article);
            EXPECT_EQ(QString(text(r, Quantity)), a == '-' ? QString() : QString::number(a - 'A' + 1));
            EXPECT_EQ(table->isCellReadOnly(s3TableCell(table, r, Quantity)), a == 'C' || a == '-');
            EXPECT_EQ(table->cellData(r, Article, Qt::UserRole).toString(), a == 'B' ? QStringLiteral("Tipp B") : QString());
        }
    };
    const struct
    {
        const char* name;
        bool allRows;
        QVector<int> order;
        const char* articles;
    } cases[] = {
        {"every row in a new order", true, {3, 5, 0, 2, 4, 1}, "DFACEB"},
        {"one row swapped into the first place, the last step left", false, {4, 0}, "EFACDB"},
        {"rows swapped into the first places in turn", false, {5, 3, 1}, "BCAFDE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.allRows ? table->applyNewRowOrder(c.order) : table->applyRowOrderSteps(c.order));
        expectRows(c.articles);
    }
    table->moveRow(0, 3);
    expectRows("CABFDE");
    table->insertRow(1, s3String());
    expectRows("C-ABFDE");
    EXPECT_TRUE(table->applyNewRowOrder({6, 5, 4, 3, 2, 1, 0}));
    expectRows("EDFBA-C");
    table->removeRows(1, 2);
    expectRows("EBA-C");
    EXPECT_TRUE(table->applyNewRowOrder({4, 3, 2, 1, 0}));
    send(5, Article, QStringLiteral("G"));
    QApplication::processEvents();
    EXPECT_EQ(QString(text(5, Article)), QStringLiteral("G"));
    EXPECT_TRUE(table->isCellReadOnly(s3TableCell(table, 5, Quantity)));
    EXPECT_EQ(QString(text(0, Article)), QStringLiteral("C"));
    EXPECT_EQ(QString(text(4, Article)), QStringLiteral("E"));
    EXPECT_TRUE(table->isCellReadOnly(s3TableCell(table, 0, Quantity)));
    EXPECT_TRUE(contract.failures().isEmpty()) << qPrintable(contract.failures().join(QLatin1Char('\n')));
}

TEST_P(TableRules, RowsMoveAndReorderAsTheServerAsksAndABadOrderIsRefusedWhole)
{
    ModelContract contract(table);
    sendRows({{"A", "", false, "", ""}, {"B", "", false, "", ""}, {"C", "", false, "", ""}, {"D", "", false, "", ""}, {"E", "", false, "", ""}, {"F", "", false, "", ""}});
    const auto articles = [this] {
        QString s;
        for (int r = 0; r < table->rowCount(); ++r)
            s += text(r, Article);
        return s;
    };
    table->moveRows({1, 2}, 5);
    EXPECT_EQ(articles(), QStringLiteral("ADEBCF"));
    table->moveRows({4, 5}, 1);
    EXPECT_EQ(articles(), QStringLiteral("ACFDEB"));
    table->moveRow(0, 6);
    EXPECT_EQ(articles(), QStringLiteral("CFDEBA"));
    EXPECT_TRUE(table->applyNewRowOrder({5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(articles(), QStringLiteral("ABEDFC"));
    TableTraceLines trace;
    EXPECT_FALSE(table->applyNewRowOrder({0, 1, 1, 2, 3, 4})) << "no permutation";
    EXPECT_FALSE(table->applyNewRowOrder({0, 1, 2})) << "too short";
    EXPECT_FALSE(table->applyNewRowOrder({0, 1, 2, 3, 4, 9})) << "a row that is not there";
    EXPECT_EQ(articles(), QStringLiteral("ABEDFC"));
    EXPECT_EQ(trace.filter("applyNewRowOrder").size(), 3);
    table->removeRows(2, -1);
    EXPECT_EQ(articles(), QStringLiteral("AB"));
    table->removeRows(5, 1);
    table->removeRows(0, 0);
    EXPECT_EQ(articles(), QStringLiteral("AB"));
    table->removeRows(0, 2);
    EXPECT_EQ(table->rowCount(), 0);

    // Rows the server appends one by one, more than the arrays first hold,
    // then fewer rows as the server asks, and all of them gone.
    for (int r = 0; r < 150; ++r)
        send(r, Article, QStringLiteral("Artikel %1").arg(r));
    EXPECT_EQ(table->rowCount(), 150);
    EXPECT_EQ(text(149, Article), s3String("Artikel 149"));
    table->insertRow(75, s3String());
    EXPECT_EQ(text(76, Article), s3String("Artikel 75"));
    table->setRowCount(40, false);
    send(40, Article, QStringLiteral("neu"));
    EXPECT_EQ(text(40, Article), s3String("neu"));
    EXPECT_EQ(text(39, Article), s3String("Artikel 39"));
    // A cell opened in one column stays open with its row as rows come and
    // go; the cells of the columns with none opened stay protected.
    table->setCellReadOnly(s3TableCell(table, 10, Quantity), false);
    table->insertRow(5, s3String());
    table->removeRows(0, 3);
    QStringList open;
    for (int r = 0; r < table->rowCount(); ++r)
        for (const int c : {int(Article), int(Quantity), int(Pin)})
            if (!table->isCellReadOnly(s3TableCell(table, r, c)))
                open << QStringLiteral("%1,%2").arg(r).arg(c);
    EXPECT_EQ(open, QStringList{QStringLiteral("8,1")});
    table->removeRows(0, -1);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(contract.failures().isEmpty()) << contract.failures().join(QLatin1Char('\n')).toStdString();
}

TEST_P(TableRules, ARowNumberPastTheEndBringsTheEmptyRowsBeforeItAtOnce)
{
    ModelContract contract(table);
    // What the Qt look's view hears: each insertion's first and last row.
    QVector<QPair<int, int>> told;
    if (view())
        QObject::connect(view()->model(), &QAbstractItemModel::rowsInserted, view(),
                         [&told](const QModelIndex&, int first, int last) { told.append({first, last}); });
    sendRows({{"A", "1", false, "Nord", ""}});
    told.clear();
    const auto articles = [this] {
        QStringList all;
        for (int r = 0; r < table->rowCount(); ++r)
            all << text(r, Article);
        return all.join(QLatin1Char('|'));
    };
    const QColor yellow(255, 236, 179);
    const struct
    {
        int insertAt; // the server's row number less one; -1: none
        int row;      // then a value for this row, -1: none
        int column;
        const char* value;
        QColor background;
        const char* expected;
    } steps[] = {
        {4, -1, 0, "", QColor(), "A||||"},                 // four rows, the last the one asked for
        {-1, 2, Article, "mitte", QColor(), "A||mitte||"}, // one of them gets a value
        {-1, 2, Quantity, "7", yellow, "A||mitte||"},      // and a colour in one column only
        {3, -1, 0, "", QColor(), "A||mitte|||"},           // a row inserted among them
        {-1, 3, Article, "neu", QColor(), "A||mitte|neu||"},
        {7, -1, 0, "", QColor(), "A||mitte|neu||||"}, // once more past the end
        {-1, 7, Article, "letzte", QColor(), "A||mitte|neu||||letzte"},
        {10020, -1, 0, "", QColor(), "A||mitte|neu||||letzte"}, // far beyond the end: refused
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "insert " << s.insertAt << " row " << s.row << " " << s.value);
        if (s.insertAt >= 0)
            screen->insertRow(table, s.insertAt);
        if (s.row >= 0)
            send(s.row, s.column, QString::fromLatin1(s.value), s3TransparentColor(),
                 s.background.isValid() ? s.background : s3TransparentColor());
        QApplication::processEvents();
        EXPECT_EQ(articles(), QString::fromLatin1(s.expected));
    }
    EXPECT_EQ(text(2, Quantity), s3String("7"));
    // Rows the server inserts are protected in both looks until the screen
    // opens them: typing into one changes nothing.
    for (int r = 0; r < table->rowCount(); ++r)
        for (const int c : {int(Article), int(Quantity), int(Pin)}) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            EXPECT_EQ(table->isCellReadOnly(s3TableCell(table, r, c)), r != 0);
        }
    focusTable();
    table->setCurrentCell(s3TableCell(table, 3, Article));
    QApplication::processEvents();
    type(QStringLiteral("xy"));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(3, Article), s3String("neu"));
    // The colour stays in its cell: the row's other cells and the rows about it have none.
    const auto background = [this](int row, int column) {
        if (s3TableWin* win = table->toTableWin())
            return win->cellColor(s3TableCell(table, row, column), Qt::BackgroundRole);
        return view()->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(background(2, Quantity), yellow);
    for (const auto& cell : {QPair<int, int>{2, Article}, {1, Quantity}, {3, Quantity}, {6, Quantity}})
        EXPECT_NE(background(cell.first, cell.second), yellow) << cell.first << "," << cell.second;
    if (view()) {
        // The view heard of every row once, in the order they came.
        const QVector<QPair<int, int>> expected = {{1, 4}, {3, 3}, {6, 7}};
        EXPECT_EQ(told, expected);
        EXPECT_EQ(view()->model()->rowCount(), table->rowCount());
    }
    EXPECT_TRUE(contract.failures().isEmpty()) << contract.failures().join(QLatin1Char('\n')).toStdString();
    screenshot(frame, GetParam() == Look::Native ? "table_gap.native.png" : "table_gap.qt.png");
}

// A server's rows arrive value by value, each past the last row adding one:
// every value lands where it was sent, the last of a cell sent twice before
// the view hears of its row included. The Qt look keeps a value that repeats
// the row above once for both rows; a column whose values have not repeated
// for a while looks only now and then, so that only the first rows of a run
// that follows many different values keep texts of their own.
TEST_P(TableRules, RowsArrivingValueByValueLandWhereSentAndRepeatsShareTheRowAbove)
{
    constexpr int kDistinct = 100;
    constexpr int kRows = 200;
    const auto article = [](int row) {
        return row < kDistinct ? QStringLiteral("Artikel %1").arg(row) : QStringLiteral("Scheibe");
    };
    for (int r = 0; r < kRows; ++r) {
        // Each value a fresh string, as the server's records become them.
        if (r % 3 == 0)
            send(r, Article, QStringLiteral("vorher %1").arg(r));
        send(r, Article, article(r));
        send(r, Quantity, QString(QLatin1Char('1')));
        send(r, Pin, QString::number(r * 7));
    }
    QApplication::processEvents();
    ASSERT_EQ(table->rowCount(), kRows);
    for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text(r, Article), s3String(article(r)));
        EXPECT_EQ(text(r, Quantity), s3String("1"));
        EXPECT_EQ(text(r, Pin), s3String::number(r * 7));
    }
    if (!view())
        return;
    const s3TableModel* model = table->toTableQt()->model();
    int ownQuantities = 0;
    int ownArticles = 0;
    for (int r = 1; r < kRows; ++r) {
        ownQuantities += !model->sharesTextWithRowAbove(r, Quantity);
        if (r > kDistinct)
            ownArticles += !model->sharesTextWithRowAbove(r, Article);
    }
    EXPECT_FALSE(model->sharesTextWithRowAbove(kDistinct - 1, Article)) << "different values";
    EXPECT_EQ(ownQuantities, 0) << "a column that repeats from its first row on";
    EXPECT_LE(ownArticles, 16) << "a run after " << kDistinct << " different values";
    // A shared text is the cell's own to change.
    send(150, Article, QStringLiteral("Mutter"));
    EXPECT_EQ(text(150, Article), s3String("Mutter"));
    EXPECT_EQ(text(149, Article), s3String("Scheibe"));
    EXPECT_EQ(text(151, Article), s3String("Scheibe"));
}

// A text wider than its cell ends in "…" in both looks: the last ink at the
// right of the cell is the ellipsis's dots, never a letter cut in half.
TEST_P(TableRules, ATextWiderThanItsCellEndsInAnEllipsis)
{
    sendRows({{"A", "1", false, "Nord", ""}, {"WWWWWWWWWWWWWWWWWWWW", "1", false, "Nord", "geheimgeheimgeheim"}});
    // The current cell, marked in its own colours, stays out of the probe.
    table->setCurrentCell(s3TableCell(table, 0, Quantity));
    for (const int column : {int(Article), int(Pin)}) {
        SCOPED_TRACE(column);
        table->setColumnWidth(column, 60);
        QApplication::processEvents();
        const QRect global = table->cellRect(s3TableCell(table, 1, column));
        const QRect inArea(cellArea()->mapFromGlobal(global.topLeft()), global.size());
        ASSERT_TRUE(cellArea()->rect().contains(inArea)) << "the cell shows";
        const QImage image = cellArea()->grab(inArea).toImage();
        const auto ink = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 110; };
        // The rightmost column with ink, inside the cell's frame.
        int right = -1;
        for (int x = image.width() - 3; x >= 2 && right < 0; --x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (ink(x, y)) {
                    right = x;
                    break;
                }
        ASSERT_GE(right, 0) << "the cell shows its text";
        int top = image.height(), bottom = -1;
        for (int x = qMax(0, right - 1); x <= right; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (ink(x, y)) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        EXPECT_LE(bottom - top, 3) << "a dot, not a stroke: ink from " << top << " to " << bottom;
    }
}

TEST_P(TableRules, ServerValuesThatDoNotFitAreTracedAndLeaveTheTableWhole)
{
    sendRows({{"Schraube", "10", false, "Nord", "4711"}});
    TableTraceLines trace;
    const int rows = table->rowCount();
    send(0, 17, QStringLiteral("past the columns"));
    send(0, -7, QStringLiteral("before the columns"));
    send(5, Article, QStringLiteral("past the rows"));
    send(-3, Article, QStringLiteral("before the rows"));
    send(0, Quantity, QStringLiteral("9"), QColor(), QColor()); // no colour: the defaults
    EXPECT_FALSE(table->insertRow(rows + 3, s3String()));
    table->moveRow(0, 9);
    table->setRowMarks(0, 12, true, false, false);
    EXPECT_FALSE(table->moveColumn(3, 77, true));
    EXPECT_EQ(table->rowCount(), rows);
    EXPECT_EQ(text(0, Article), s3String("Schraube"));
    EXPECT_EQ(text(0, Quantity), s3String("9"));
    EXPECT_GE(trace.filter("refused").size() + trace.filter("outside the table").size(), 6)
        << TableTraceLines::all().join(QLatin1Char('\n')).toStdString();
    // The row right after the last one appends, as the server fills tables.
    send(rows, Article, QStringLiteral("Mutter"));
    EXPECT_EQ(table->rowCount(), rows + 1);

    // A layout column of a cell type no table knows shows text and takes none.
    const char* layout = "DIALOG NAME \"x\";\nTABLE NAME \"t\" EDITABLE;\n"
                         "  EDIT NAME \"a\" TEXT \"A\" CELLTYPE \"selectButton\";\n"
                         "  EDIT NAME \"b\" TEXT \"B\" CELLTYPE \"99\";\n"
                         "END\nEND\n";
    QString error;
    s3DocWindow* odd = buildLayout(QString::fromLatin1(layout), GetParam(), &error);
    ASSERT_NE(odd, nullptr) << error.toStdString();
    s3Table* t = s3IWidget::toTable(widgetNamed(odd, QStringLiteral("t")));
    EXPECT_EQ(t->columnCellType(0), s3CellSelectButton);
    EXPECT_EQ(t->columnCellType(1), s3CellEditText);
    s3TableColumnDescription column;
    column.cellType = 99;
    column.maxChar = 10;
    column.width = 20;
    column.title = s3String("C");
    EXPECT_EQ(t->appendColumn(column), 2);
    EXPECT_EQ(t->columnCellType(2), s3CellNone) << "a type no table knows shows texts only";
    EXPECT_EQ(TableTraceLines::all().filter(QStringLiteral("unknown cell type")).size(), 1);
    delete odd;
}

TEST_P(TableRules, ACurrentCellOutsideTheTableIsTracedAndTheCurrentCellStays)
{
    sendRows({{"Schraube", "10", false, "Nord", "4711"}, {"Mutter", "20", false, "Nord", "4712"}});
    table->setCurrentCell(1, Quantity);
    TableTraceLines trace;
    const struct
    {
        int row;
        int column;
    } outside[] = {{2, Article}, {-1, Article}, {0, 17}};
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        table->setCurrentCell(c.row, c.column);
        EXPECT_EQ(table->currentCell().row(), 1);
        EXPECT_EQ(table->currentCell().column(), Quantity);
    }
    const QStringList lines = trace.filter("s3Table::setCurrentCell() cell outside the table");
    ASSERT_EQ(lines.size(), 3) << TableTraceLines::all().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("rowIndex=2"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("rowIndex=-1"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QLatin1String("logicalColumnIndex=17"))) << lines[2].toStdString();
    table->setCurrentCell(0, Article);
    EXPECT_EQ(trace.filter("cell outside the table").size(), 3) << "a cell of the table is no drop";
    EXPECT_EQ(table->currentCell().row(), 0);
}

TEST_P(TableRules, ServerColoursStayUntilOthersComeAndTheDefaultsReturnOnRequest)
{
    sendRows({{"A", "1", false, "Nord", ""}, {"B", "2", false, "Nord", ""}, {"C", "3", false, "Nord", ""}, {"D", "4", false, "Nord", ""}, {"E", "5", false, "Nord", ""}});
    table->setCurrentCell(0, Pin);
    QApplication::processEvents();
    // Right in the article cell, past its short text.
    const auto backgroundAt = [this](const QImage& image, int row) {
        const QRect r = table->cellRect(s3TableCell(table, row, Article));
        return image.pixelColor(shownWidget(frame)->mapFromGlobal(QPoint(r.right() - 4, r.center().y())));
    };
    const auto blueTextIn = [this](const QImage& image, int row) {
        const QRect r = table->cellRect(s3TableCell(table, row, Article));
        const QRect in(shownWidget(frame)->mapFromGlobal(r.topLeft()), r.size());
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
                    return true;
            }
        return false;
    };
    const QImage before = shot(frame);
    const QColor keep = s3TransparentColor();
    const QColor yellow(255, 236, 179);
    const QColor green(223, 240, 216);
    const QColor blue(0, 0, 200);
    const struct
    {
        int row;
        int column; // -1: the whole row
        const char* value;
        QColor text;
        QColor background;
        QColor shown; // invalid: the row's background before any colour came
        bool blueText;
    } steps[] = {
        {1, Article, "gelb", keep, yellow, yellow, false},
        {1, Article, "bleibt", keep, keep, yellow, false},       // the transparent colour keeps the cell's
        {1, Article, "normal", keep, QColor(), QColor(), false}, // no colour: the default again
        {2, -1, "", keep, green, green, false},
        {2, Article, "Zeile", keep, keep, green, false},
        {2, -1, "", keep, keep, green, false},
        {2, -1, "", keep, QColor(), QColor(), false}, // the row back to no colour
        {3, -1, "", keep, green, green, false},
        {3, Article, "eigen", keep, yellow, yellow, false},
        {3, Article, "Zeile", keep, QColor(), green, false}, // the cell's own colour goes, the row's shows
        {4, Article, "blau", blue, keep, QColor(), true},
        {4, Article, "noch", keep, keep, QColor(), true},
        {4, Article, "weg", QColor(), keep, QColor(), false},
        {0, -1, "", blue, keep, QColor(), true}, // the row's text colour in a cell sent without colours
        {0, Article, "A2", keep, keep, QColor(), true},
        {0, -1, "", QColor(), keep, QColor(), false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " column " << s.column << " " << s.value);
        send(s.row, s.column, QString::fromLatin1(s.value), s.text, s.background);
        QApplication::processEvents();
        const QImage image = shot(frame);
        EXPECT_EQ(backgroundAt(image, s.row), s.shown.isValid() ? s.shown : backgroundAt(before, s.row));
        EXPECT_EQ(blueTextIn(image, s.row), s.blueText);
        if (s.column >= 0) {
            EXPECT_EQ(text(s.row, s.column), s3String(s.value));
        }
    }
}

TEST_P(TableRules, ServerTextsShowOnOneLineAndAnEditLeavesTheSentTextAsItWas)
{
    sendRows({{"Schraube", "10", false, "Nord", ""}});
    const struct
    {
        const char* sent;
        const char* shown;
    } values[] = {{"Mutter M8", "Mutter M8"}, {"zwei\nZeilen", "zwei;Zeilen"}, {"mit\r\nCR", "mit;CR"}, {"\r", ""}, {"Ende\n", "Ende;"}, {"", ""}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.sent);
        send(0, Article, QString::fromLatin1(v.sent));
        EXPECT_EQ(text(0, Article), s3String(v.shown));
    }
    // The table shares the server's text; the clerk's edit changes the cell only.
    const QString sent = QStringLiteral("Scheibe");
    const QString kept = sent;
    send(0, Article, sent);
    focusTable();
    table->setCurrentCell(0, Article);
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    type(QStringLiteral("Winkel"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(0, Article), s3String("Winkel"));
    EXPECT_EQ(sent, QStringLiteral("Scheibe"));
    EXPECT_EQ(kept, QStringLiteral("Scheibe"));
    send(0, Article, sent);
    EXPECT_EQ(text(0, Article), s3String("Scheibe")) << "the server's text again";
}

TEST_P(TableRules, TypingSurvivesRowsTheServerSendsWhileTheEditorIsOpen)
{
    sendRows({{"Schraube", "10", false, "Nord", ""}, {"Mutter", "20", false, "Sued", ""}});
    focusTable();
    table->setCurrentCell(1, Article);
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    type(QStringLiteral("Gewindestange"));
    // The server appends rows, inserts one above and writes the edited cell.
    sendRows({{"Scheibe", "30", false, "Hafen", ""}, {"Winkel", "40", false, "Nord", ""}});
    table->insertRow(0, s3String());
    unprotect(0);
    send(2, Article, QStringLiteral("Mutter M8"));
    QApplication::processEvents();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Gewindestange"));
    EXPECT_EQ(current().row(), 2) << "the edited row moved down with the row inserted above";
    key(Qt::Key_Return);
    EXPECT_EQ(text(2, Article), s3String("Gewindestange"));
    EXPECT_EQ(table->rowCount(), 5);
}

TEST_P(TableRules, ADroppedTextIsEnteredAsTypedOrKeptWhileTheWindowWaits)
{
    sendRows({{"Schraube", "10", false, "Nord", ""}});
    screen->setNumberCharAllowed(false);
    const s3TableCell cell(table, 0, Article);
    struct Case
    {
        const char* dropped;
        const char* cellText;
    } cases[] = {
        {"M8#verzinkt", "M8 verzinkt"}, // a "#" the field may not hold becomes a blank
        {"", "M8 verzinkt"},            // an empty drop changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        table->doDrop(cell, s3String(c.dropped));
        EXPECT_EQ(text(0, Article), s3String(c.cellText));
    }
    // While the window waits for the server the drop is kept, then entered.
    frame->stopEvents();
    table->doDrop(cell, s3String("Mutter"));
    EXPECT_EQ(text(0, Article), s3String("M8 verzinkt"));
    frame->startEvents(false);
    EXPECT_EQ(text(0, Article), s3String("Mutter"));
}

TEST_P(TableRules, TipsShowCutTextsRowNumbersAndHeadingsButNeverThePin)
{
    sendRows({{"Sechskantschraube M12 verzinkt", "10", false, "Nord", "4711"}});
    table->showLabelColumn(true, false);
    table->setColumnHeadingTip(Quantity, s3String("Menge in Stueck"));
    QApplication::processEvents();
    struct Case
    {
        s3TableCell cell;
        QString tip;
    } cases[] = {
        {s3TableCell(table, 0, Article), QStringLiteral("Sechskantschraube M12 verzinkt")},
        {s3TableCell(table, 0, Quantity), QString()},
        {s3TableCell(table, 0, s3TableCell::LabelColumn), s3GetMessageText(4722).arg(1)},
        {s3TableCell(table, s3TableCell::HeadingRow, Quantity), QStringLiteral("Menge in Stueck")},
        {s3TableCell(table, s3TableCell::HeadingRow, Article), QStringLiteral("Artikel")},
        {s3TableCell(table, 0, Pin), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toString().toStdString());
        EXPECT_EQ(table->cellToolTip(c.cell), s3String(c.tip));
    }
    // The painted PIN is bullets whatever it holds, and so is its tip role.
    if (view()) {
        const QModelIndex pin = view()->model()->index(0, Pin);
        EXPECT_EQ(pin.data(Qt::DisplayRole).toString(), QString(10, QChar(0x25CF)));
        EXPECT_FALSE(pin.data(Qt::ToolTipRole).toString().contains(QStringLiteral("4711")));
    }
    s3FindCriteria criteria;
    criteria.pattern = s3String("4711");
    EXPECT_FALSE(table->findCellFrom(criteria).isValid()) << "the search never finds a PIN";
}

TEST_P(TableRules, TheSearchWalksTheShownColumnsInTheirOrderAndWraps)
{
    sendRows({{"Schraube", "10", false, "Nord", ""},
              {"Mutter", "20", false, "Sued", ""},
              {"Scheibe", "30", false, "Nord", ""}});
    s3FindCriteria nord;
    nord.pattern = s3String("nord");
    struct Case
    {
        const char* what;
        int startRow, startColumn, endRow, endColumn;
        bool forward, wrap;
        int row, column;
    } cases[] = {
        {"from the start", 0, -1, 2, 4, true, false, 0, Store},
        {"after the first hit", 0, Store, 2, 4, true, false, 2, Store},
        {"past the last, without wrap", 2, Store, 2, 4, true, false, -1, -1},
        {"past the last, with wrap", 2, Store, 2, Store, true, true, 0, Store},
        {"backwards from the end", 2, 4, 0, 0, false, false, 2, Store},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const s3TableCell found = table->findCell(c.startRow, c.startColumn, c.endRow, c.endColumn, nord, c.forward, c.wrap);
        EXPECT_EQ(found.row(), c.row);
        EXPECT_EQ(found.column(), c.column);
    }
    // A whole word only: "Nord" is no word of "Nordost".
    send(1, Store, QStringLiteral("Nordost"));
    nord.wholeWord = true;
    EXPECT_FALSE(table->findCell(1, -1, 1, 4, nord, true, false).isValid());
    // The headings search by what 2; a column stashed by its SCOPE is never searched.
    s3FindCriteria heading;
    heading.what = s3FindCriteria::Caption;
    heading.pattern = s3String("Lager");
    EXPECT_EQ(table->findCellFrom(heading).column(), Store);
    nord.wholeWord = false;
    EXPECT_TRUE(table->stash(s3String("ohneLager")));
    EXPECT_TRUE(table->isColumnHidden(Store));
    EXPECT_FALSE(table->findCellFrom(nord).isValid());
    EXPECT_FALSE(table->findCellFrom(heading).isValid());
    EXPECT_FALSE(table->stash(s3String("ohneLager"))) << "a second pass changes nothing";
    EXPECT_TRUE(table->stash(s3String()));
    EXPECT_EQ(table->columnWidth(Store), table->column(Store)->m_width) << "shown again at its first width";
}

INSTANTIATE_TEST_SUITE_P(BothLooks, TableRules, ::testing::Values(Look::Qt, Look::Native), tableLookName);

} // namespace
