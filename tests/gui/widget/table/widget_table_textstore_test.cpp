// The Qt-look table's text store: every cell gives back the text it was last
// given, Latin-1 or not, empty, longer than a block, shared with the row
// above, written over in its place or moved, and after the store has moved
// the texts still named into fresh blocks; a text shared by two cells stays
// the other's when one of them is written over, also after such a move.
#include "widget/table/s3tabletextstore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString textFor(int i, int round)
{
    switch (i % 6) {
    case 0: return QString();
    case 1: return QStringLiteral("Kunde %1/%2").arg(i).arg(QString(round, QLatin1Char('+'))); // longer each round
    case 2: return QStringLiteral("Łódź %1 €").arg(i + round);                                 // past Latin-1, at odd and even places
    case 3: return QStringLiteral("Müller-Lüdenscheidt %1").arg(QString(round, QLatin1Char('+')));
    case 4: return QString(i % 7 + round, QChar(0x3042)); // UTF-16 of odd and even lengths
    default: return i % 1000 == 5 ? QString(20000 + round, QLatin1Char('x')) : QStringLiteral("%1").arg(i * round);
    }
}

class Cells
{
public:
    explicit Cells(int count) : refs(size_t(count)), expected(size_t(count)) {}
    void assign(int i, const QString& text)
    {
        store.assign(refs[size_t(i)], QStringView(text));
        expected[size_t(i)] = text;
    }
    // The cell takes the text of the one before when it can share it.
    void shareAbove(int i)
    {
        if (store.share(refs[size_t(i)], refs[size_t(i - 1)]))
            expected[size_t(i)] = expected[size_t(i - 1)];
    }
    void compactIfDue()
    {
        if (store.wantsCompaction()) {
            store.compact([this](auto&& take) {
                for (s3TableTextRef& ref : refs)
                    take(ref);
            });
            ++compactions;
        }
    }
    void expectAll(const char* when)
    {
        SCOPED_TRACE(when);
        int wrong = 0;
        QString scratch;
        for (size_t i = 0; i < refs.size() && wrong < 5; ++i) {
            const QString text = store.text(refs[i]);
            const QString viewed = store.view(refs[i], scratch).toString();
            if (text != expected[i] || viewed != expected[i] || !store.equals(refs[i], QStringView(expected[i]))) {
                ++wrong;
                ADD_FAILURE() << "cell " << i << ": " << qPrintable(text.left(40)) << " instead of "
                              << qPrintable(expected[i].left(40));
            }
        }
    }

    s3TableTextStore store;
    std::vector<s3TableTextRef> refs;
    std::vector<QString> expected;
    int compactions = 0;
};

TEST(TableTextStore, EveryCellGivesBackItsLastTextThroughOverwritesAndMoves)
{
    constexpr int kCells = 20000;
    Cells cells(kCells);
    for (int i = 0; i < kCells; ++i) {
        cells.assign(i, textFor(i, 1));
        if (i % 10 == 9)
            cells.shareAbove(i);
    }
    cells.expectAll("written");

    // Written over: shorter texts stay in their places, longer ones move;
    // every few rounds a cell shares the text above it again.
    for (int round = 2; round < 12; ++round) {
        for (int i = round % 3; i < kCells; i += 3) {
            cells.assign(i, textFor(i, round));
            if (i % 10 == 9)
                cells.shareAbove(i);
            cells.compactIfDue();
        }
        cells.expectAll("written over");
    }
    EXPECT_GT(cells.compactions, 0) << "the texts no cell names grew large enough to be dropped";

    // The cells that share a text each write over it in turn: the other
    // keeps it, before and after a move of the texts.
    for (int i = 1; i < kCells; i += 2) {
        cells.assign(i - 1, QStringLiteral("geteilt %1").arg(i));
        cells.assign(i, cells.expected[size_t(i - 1)]);
        cells.shareAbove(i);
    }
    cells.compactIfDue();
    cells.store.compact([&cells](auto&& take) {
        for (s3TableTextRef& ref : cells.refs)
            take(ref);
    });
    // A shorter text would fit the shared place: the first of the pair or the
    // second writes over it.
    for (int i = 1; i < kCells; i += 2)
        cells.assign(i % 4 == 1 ? i - 1 : i, QStringLiteral("x"));
    cells.expectAll("one of two written over");
    for (int i = 0; i < kCells; ++i)
        cells.store.release(cells.refs[size_t(i)]);
    for (const s3TableTextRef& ref : cells.refs)
        EXPECT_TRUE(s3TableTextStore::isEmpty(ref));
}

} // namespace
