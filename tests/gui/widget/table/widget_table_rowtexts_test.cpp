// Rows of texts as the object selection writes a server's portion, in both
// looks: the table keeps none of the strings it was handed, so the socket
// reads the next portion into them, and what each cell shows (its text cut to
// the column, a check box's state, a negative amount in red, the tip of a
// text cut short) stays as it was written through a later portion, a second
// fill and a new row order.
#include "table_fixture.h"

#include <core/s3useroptions.h>

#include <QColor>

#include <vector>

namespace {

class TableRowTexts : public ::testing::TestWithParam<Look>
{
protected:
    enum Column { Name = 0,
                  Amount = 1,
                  Done = 2,
                  Town = 3 };

    void SetUp() override
    {
        if (GetParam() == Look::Native) {
            m_grid = std::make_unique<GridLibrary>();
            ASSERT_TRUE(m_grid->loaded());
        }
        m_valueColours = glob::userOptions()->useValueColor;
        glob::userOptions()->useValueColor = true;
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        QString buildError;
        m_frame = buildLayout(QStringLiteral("DIALOG NAME \"treffer\" TEXT \"Treffer\" GRID_LAYOUT 1;\n"
                                             "TABLE NAME \"liste\" DIM 60 8 READONLY;\n"
                                             "  EDIT NAME \"name\" TEXT \"Name\" DIM 12 1 MAXCHAR 20;\n"
                                             "  EDIT NAME \"betrag\" TEXT \"Betrag\" DIM 8 1 RIGHT MAXCHAR 10 TYPE \"R10\";\n"
                                             "  CHECKBOX NAME \"erledigt\" TEXT \"Erledigt\";\n"
                                             "  EDIT NAME \"ort\" TEXT \"Ort\" DIM 12 1 MAXCHAR 30;\n"
                                             "END\n"
                                             "END\n"),
                              GetParam(), &buildError, {}, new RecordingModel);
        ASSERT_NE(m_frame, nullptr) << buildError.toStdString();
        table = s3IWidget::toTable(widgetNamed(m_frame, QStringLiteral("liste")));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(table->column(Amount)->hasValueColor());
        m_frame->setFrameGeometry(QRect(80, 80, 640, 360));
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(m_frame)->window()));
    }
    void TearDown() override
    {
        delete m_frame;
        QApplication::processEvents();
        m_grid.reset();
        s3UnloadMessageDictionary();
        glob::userOptions()->useValueColor = m_valueColours;
    }

    // A portion's rows behind the table's last row, as the selection writes them.
    void write(std::vector<std::vector<s3String>>& rows)
    {
        const int first = table->rowCount();
        ASSERT_TRUE(table->setRowCount(first + int(rows.size()), true));
        table->setRowTexts(first, int(rows.size()), [&rows](int i, int c) -> const s3String* {
            return size_t(c) < rows[size_t(i)].size() ? &rows[size_t(i)][size_t(c)] : nullptr;
        });
        QApplication::processEvents();
    }
    // The strings go back and the next portion is read into them, where the
    // socket thread reads: each one is changed in place, if it is its own.
    static void readIntoAgain(std::vector<std::vector<s3String>>& rows, const QString& with)
    {
        for (auto& row : rows)
            for (s3String& text : row) {
                EXPECT_TRUE(text.isDetached()) << "the table holds " << qPrintable(text);
                text.resize(0);
                text.append(with);
            }
    }

    struct Shown
    {
        QString text;
        bool red = false;
        QString tip;
        bool operator==(const Shown& o) const { return text == o.text && red == o.red && tip == o.tip; }
    };
    Shown shown(int row, int column) const
    {
        const s3TableCell cell(table, row, column);
        return {table->cellText(cell), table->cellData(row, column, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red),
                table->cellToolTip(cell)};
    }
    // What each cell of a row written from `row` shows: the text cut to the
    // column, a check box's check text, red for a negative amount only. A
    // check box's tip is its heading's (none here); a text's tip, where the
    // cell may not show it whole, the text itself.
    void expectRow(int at, const std::vector<s3String>& row)
    {
        for (int c = 0; c < table->columnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << at << ", column " << c);
            const Shown s = shown(at, c);
            const QString text = c == Done ? QString(s3BoolText(row[size_t(c)] == s3BoolText(true)))
                                           : QString(row[size_t(c)]).left(table->column(c)->maxChar());
            EXPECT_EQ(s.text, text);
            EXPECT_EQ(s.red, c == Amount && text.startsWith(QLatin1Char('-')));
            if (c == Done) {
                EXPECT_EQ(s.tip, QString());
            } else {
                EXPECT_TRUE(s.tip.isEmpty() || s.tip == text) << qPrintable(s.tip);
            }
        }
    }

    std::unique_ptr<GridLibrary> m_grid;
    bool m_valueColours = true;
    s3DocWindow* m_frame = nullptr;
    s3Table* table = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, TableRowTexts, ::testing::Values(Look::Qt, Look::Native), tableLookName);

// Each row as the server sends it: fresh strings, not sharing their data.
std::vector<std::vector<s3String>> portion(const std::vector<std::vector<const char*>>& texts)
{
    std::vector<std::vector<s3String>> rows;
    for (const auto& row : texts) {
        rows.emplace_back();
        for (const char* text : row)
            rows.back().push_back(s3String(QString::fromUtf8(text)));
    }
    return rows;
}

} // namespace

TEST_P(TableRowTexts, CellsShowWhatWasWrittenAfterTheStringsAreReadIntoAgain)
{
    // Umlauts and letters past Latin-1, a name longer than its column, a
    // town and an amount that repeat the row above's, a negative amount, both
    // states of the check box.
    const std::vector<std::vector<const char*>> first = {
        {"Jürgen Müller", "12,50", "1", "Großröhrsdorf"},
        {"Zoë Łukasiewicz", "-12,50", "0", "Großröhrsdorf"},
        {"Überlänge-Überlänge-Überlänge", "-12,50", "1", "Łódź"},
        {"Ærø", "0", "0", "Łódź"}};
    const std::vector<std::vector<const char*>> second = {{"Ösel", "-0,01", "1", "Köln"}, {"Ösel", "7", "1", "Köln"}};
    auto rows = portion(first);
    write(rows);
    auto more = portion(second);
    write(more);
    ASSERT_EQ(table->rowCount(), 6);
    readIntoAgain(rows, QStringLiteral("neu"));
    readIntoAgain(more, QStringLiteral("neuer"));
    for (int r = 0; r < 4; ++r)
        expectRow(r, portion(first)[size_t(r)]);
    for (int r = 0; r < 2; ++r)
        expectRow(4 + r, portion(second)[size_t(r)]);
    EXPECT_EQ(shown(2, Name).text.size(), 20) << "cut to the column";
    EXPECT_EQ(shown(2, Name).tip, shown(2, Name).text) << "wider than the column";

    // A new order of the rows: each keeps what it shows.
    const QVector<int> order = {5, 2, 0, 4, 1, 3};
    ASSERT_TRUE(table->applyNewRowOrder(order));
    QApplication::processEvents();
    const auto all = [&] {
        auto both = portion(first);
        for (auto& row : portion(second))
            both.push_back(row);
        return both;
    }();
    for (int r = 0; r < 6; ++r)
        expectRow(r, all[size_t(order[r])]);

    // A second search: the table emptied and filled from the strings read into.
    table->removeAllRows();
    write(rows);
    readIntoAgain(rows, QStringLiteral("danach"));
    for (int r = 0; r < 4; ++r)
        expectRow(r, std::vector<s3String>(4, s3String("neu")));
}
