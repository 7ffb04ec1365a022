// The text store of both table looks: every cell gives back the text it was
// last given, Latin-1 or not, empty, too long for a length word, shared with
// the row above, written over in its place or moved, and after the store has
// moved the texts still named into fresh blocks; a text shared by two cells
// stays the other's when one of them is written over, also after such a move.
#include <platform/textstore.h>

#include <gtest/gtest.h>

#include <iterator>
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
                for (TextRef& ref : refs)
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

    TextStore store;
    std::vector<TextRef> refs;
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
        for (TextRef& ref : cells.refs)
            take(ref);
    });
    // A shorter text would fit the shared place: the first of the pair or the
    // second writes over it.
    for (int i = 1; i < kCells; i += 2)
        cells.assign(i % 4 == 1 ? i - 1 : i, QStringLiteral("x"));
    cells.expectAll("one of two written over");
    for (int i = 0; i < kCells; ++i)
        cells.store.release(cells.refs[size_t(i)]);
    for (const TextRef& ref : cells.refs)
        EXPECT_TRUE(TextStore::isEmpty(ref));
}

// The bits beside a text are its owner's (the grid keeps a cell's style and
// its colour mark there): no write, share, release or move of the text changes
// them. Texts of every length find their place, the longest of the length word
// in the blocks, longer ones as strings of their own, and copy out unit by
// unit to any place.
TEST(TableTextStore, TheOwnersBitsStayWithTheirTextAndEveryLengthFindsItsPlace)
{
    const int most = TextStore::kUnits - 1;
    const QString texts[] = {QStringLiteral("x"),
                             QStringLiteral(u"Straße"),
                             QStringLiteral(u"Łódź"),
                             QString(most, QLatin1Char('l')),
                             QString(most, QChar(0x4E00)),
                             QString(most + 1, QLatin1Char('L')),
                             QString(most + 7, QChar(0x4E01))};
    TextStore store;
    // Pairs of cells, the upper one marked: each text, then the lower shares it.
    std::vector<TextRef> refs(2 * std::size(texts));
    for (size_t i = 0; i < refs.size(); ++i) {
        refs[i].style = std::uint16_t(0x100 + i);
        refs[i].word = i % 2 ? 0 : TextStore::kOwnerBit;
    }
    const auto expectCells = [&](const char* when, bool texted) {
        SCOPED_TRACE(when);
        for (size_t i = 0; i < refs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(refs[i].style, std::uint16_t(0x100 + i));
            EXPECT_EQ(refs[i].word & TextStore::kOwnerBit, i % 2 ? 0 : TextStore::kOwnerBit);
            const QString expected = texted ? texts[i / 2] : QString();
            EXPECT_EQ(store.text(refs[i]), expected);
            EXPECT_EQ(store.size(refs[i]), expected.size());
            // Copied out behind one byte, as behind a field of odd length.
            QByteArray out(1 + 2 * expected.size(), char(0xEE));
            EXPECT_EQ(store.copy(refs[i], expected.size(), out.data() + 1), expected.size());
            EXPECT_EQ(out.mid(1), QByteArray(reinterpret_cast<const char*>(expected.utf16()), 2 * expected.size()));
        }
    };
    for (size_t i = 0; i < refs.size(); i += 2) {
        store.assign(refs[i], QStringView(texts[i / 2]));
        store.assign(refs[i + 1], QStringView(texts[i / 2]));
        store.share(refs[i + 1], refs[i]); // refused for a string of its own, which stays the cell's
    }
    expectCells("written and shared", true);
    store.compact([&refs](auto&& take) {
        for (TextRef& ref : refs)
            take(ref);
    });
    expectCells("moved", true);
    for (TextRef& ref : refs)
        store.release(ref);
    expectCells("given up", false);
}

} // namespace
