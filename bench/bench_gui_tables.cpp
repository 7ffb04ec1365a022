// The Qt-look table at 100,000 rows of 20 columns beside a plain QTableView
// over a minimal QAbstractTableModel that keeps the same strings in vectors:
// filling cell by cell as the server sends them and showing (time and the
// memory it takes), scrolling from top to bottom a page at a time, and
// putting the rows into the order a server answers for two sort keys beside
// the plain model applying the same permutation. The cells are made once, as
// the items the server's records become; both sides take the same shared
// strings from them.
#include "frame/s3docwindow.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"

#include <core/s3color.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <numeric>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
const QRect kWindow(0, 0, 1000, 700);

// An order list: article numbers and names, quantities, prices, dates, a
// handful of states and stores that repeat from row to row.
const std::vector<std::vector<QString>>& texts()
{
    static const std::vector<std::vector<QString>> rows = [] {
        const QString states[] = {QStringLiteral("offen"), QStringLiteral("geliefert"), QStringLiteral("berechnet")};
        const QString stores[] = {QStringLiteral("Nord"), QStringLiteral("Sued"), QStringLiteral("Hafen"), QStringLiteral("Mitte")};
        std::vector<std::vector<QString>> out(kRows, std::vector<QString>(kColumns));
        for (int r = 0; r < kRows; ++r) {
            std::vector<QString>& row = out[size_t(r)];
            row[0] = QString::number(100000 + (r * 7919) % kRows);
            row[1] = QStringLiteral("Artikel %1").arg((r * 31) % 5000);
            row[2] = QString::number((r * 13) % 250 + 1);
            row[3] = QStringLiteral("%1,%2").arg((r * 17) % 900).arg(r % 100, 2, 10, QLatin1Char('0'));
            row[4] = QStringLiteral("%1.%2.2026").arg(r % 28 + 1).arg(r % 12 + 1);
            row[5] = states[(r / 7) % 3];
            row[6] = stores[(r / 11) % 4];
            for (int c = 7; c < kColumns; ++c)
                row[size_t(c)] = QStringLiteral("Wert %1.%2").arg(r % 997).arg(c);
        }
        return out;
    }();
    return rows;
}

// The cells as the server's records become them, made before the clock
// starts: both sides take each cell's text from the same item.
const std::vector<s3WidgetDataItem>& items()
{
    static const std::vector<s3WidgetDataItem> cells = [] {
        const auto& rows = texts();
        std::vector<s3WidgetDataItem> out;
        out.reserve(size_t(kRows) * kColumns);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                out.emplace_back(rows[size_t(r)][size_t(c)], s3String(), s3TransparentColor(), s3TransparentColor(),
                                 false, r);
                out.back().setColumn(c);
            }
        return out;
    }();
    return cells;
}

// The heap each side's fill took, in MB (the last run's).
double g_tableGrowth = 0;
double g_plainGrowth = 0;

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The plain side: a minimal table model of rows of strings, filled cell by
// cell through one call per cell as the table is, inside one reset: what a
// plain program does that has all its rows at once.
class PlainModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return m_rows[size_t(index.row())][size_t(index.column())];
    }
    // Element i names the current row that is to stand at place i.
    void applyOrder(const QVector<int>& order)
    {
        emit layoutAboutToBeChanged();
        std::vector<std::vector<QString>> rows(m_rows.size());
        for (int i = 0; i < order.size(); ++i)
            rows[size_t(i)].swap(m_rows[size_t(order[i])]);
        m_rows.swap(rows);
        emit layoutChanged();
    }
    void beginFill() { beginResetModel(); }
    void endFill() { endResetModel(); }
    // Between beginFill and endFill.
    void setCell(int row, int column, const QString& text)
    {
        if (row == rowCount())
            m_rows.emplace_back(kColumns);
        m_rows[size_t(row)][size_t(column)] = text;
    }

private:
    std::vector<std::vector<QString>> m_rows;
};

struct Shown
{
    QWidget* window = nullptr;
    QAbstractItemView* view = nullptr;
    s3TableQt* table = nullptr;
};

Shown makeTable()
{
    Shown s;
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, false);
    frame->setFrameGeometry(kWindow);
    s.window = frame;
    s.table = new s3TableQt(frame, QRect(0, 0, kWindow.width() - 20, kWindow.height() - 40), false);
    for (int c = 0; c < kColumns; ++c) {
        s3TableColumnDescription column;
        column.childInfo.m_name = s3String(QStringLiteral("spalte%1").arg(c));
        column.maxChar = 40;
        column.width = 80;
        column.title = s3String(QStringLiteral("Spalte %1").arg(c));
        s.table->appendColumn(column);
    }
    s.table->show();
    s.view = s.table->view();
    return s;
}

void fillTable(s3TableQt* table)
{
    for (const s3WidgetDataItem& item : items())
        table->setWidgetData(item);
}

// The table's font, row height and column widths, which the plain view
// takes so that both show the same cells.
struct Geometry
{
    QFont font;
    int rowHeight = 0;
    std::vector<int> columnWidths;
};

const Geometry& tableGeometry()
{
    static const Geometry geometry = [] {
        Geometry g;
        Shown s = makeTable();
        g.font = s.view->font();
        auto* view = static_cast<QTableView*>(s.view);
        g.rowHeight = view->verticalHeader()->defaultSectionSize();
        for (int c = 0; c < kColumns; ++c)
            g.columnWidths.push_back(view->columnWidth(c));
        delete s.window;
        return g;
    }();
    return geometry;
}

Shown makePlain(PlainModel** model)
{
    const Geometry& geometry = tableGeometry();
    Shown s;
    s.window = new QWidget;
    s.window->setGeometry(kWindow);
    auto* view = new QTableView(s.window);
    view->setGeometry(0, 0, kWindow.width() - 20, kWindow.height() - 40);
    view->setFont(geometry.font);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(geometry.rowHeight);
    *model = new PlainModel;
    (*model)->setParent(view);
    view->setModel(*model);
    for (int c = 0; c < kColumns; ++c)
        view->setColumnWidth(c, geometry.columnWidths[size_t(c)]);
    s.view = view;
    return s;
}

void fillPlain(PlainModel* model)
{
    model->beginFill();
    for (const s3WidgetDataItem& item : items())
        model->setCell(item.row(), item.column(), item.value());
    model->endFill();
}

void showAndPaint(Shown& s)
{
    s.window->show();
    QApplication::processEvents();
    s.view->viewport()->repaint();
}

// --- Fill and show ---

void FillAndShowTable(benchmark::State& state)
{
    items();
    size_t growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        Shown s = makeTable();
        fillTable(s.table);
        showAndPaint(s);
        state.PauseTiming();
        growth = heapInUse() - before;
        delete s.window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_tableGrowth = double(growth) / (1024 * 1024);
    state.counters["MB"] = g_tableGrowth;
}
BENCHMARK(FillAndShowTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", minimum);

void FillAndShowPlainView(benchmark::State& state)
{
    items();
    size_t growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        PlainModel* model = nullptr;
        Shown s = makePlain(&model);
        fillPlain(model);
        showAndPaint(s);
        state.PauseTiming();
        growth = heapInUse() - before;
        delete s.window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_plainGrowth = double(growth) / (1024 * 1024);
    state.counters["MB"] = g_plainGrowth;
}
BENCHMARK(FillAndShowPlainView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", minimum);

// --- Scrolling a page at a time ---

void scrollToBottom(QAbstractItemView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    while (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->viewport()->repaint();
    }
}

void ScrollTable(benchmark::State& state)
{
    Shown s = makeTable();
    fillTable(s.table);
    showAndPaint(s);
    for (auto _ : state)
        scrollToBottom(s.view);
    delete s.window;
}
BENCHMARK(ScrollTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", minimum);

void ScrollPlainView(benchmark::State& state)
{
    PlainModel* model = nullptr;
    Shown s = makePlain(&model);
    fillPlain(model);
    showAndPaint(s);
    for (auto _ : state)
        scrollToBottom(s.view);
    delete s.window;
}
BENCHMARK(ScrollPlainView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", minimum);

// --- Two sort keys ---

// The server sorts; the client notes the keys of the heading clicks, sends
// them, and puts its rows into the order the server answers. Both sides start
// from the rows in reverse and take the same order, made before the clock
// runs as the server would make it.
constexpr int kKey1 = 6; // store: few values, many ties
constexpr int kKey2 = 2; // quantity, as text

QVector<int> reversedOrder()
{
    QVector<int> order(kRows);
    std::iota(order.begin(), order.end(), 0);
    std::reverse(order.begin(), order.end());
    return order;
}

// Element i names the row (of the rows in reverse) that stands at place i
// once sorted by store descending, then quantity ascending.
const QVector<int>& serverOrder()
{
    static const QVector<int> order = [] {
        const auto& rows = texts();
        QVector<int> out(kRows);
        std::iota(out.begin(), out.end(), 0);
        auto row = [&](int shown) -> const std::vector<QString>& { return rows[size_t(kRows - 1 - shown)]; };
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            const int k = row(a)[kKey1].compare(row(b)[kKey1]);
            if (k != 0)
                return k > 0;
            return row(a)[kKey2].compare(row(b)[kKey2]) < 0;
        });
        return out;
    }();
    return order;
}

void SortTableByTwoKeys(benchmark::State& state)
{
    serverOrder();
    Shown s = makeTable();
    fillTable(s.table);
    showAndPaint(s);
    for (auto _ : state) {
        state.PauseTiming();
        s.table->resetSortKeys();
        s.table->applyNewRowOrder(reversedOrder());
        s.view->viewport()->repaint();
        state.ResumeTiming();
        // The keys as the heading clicks note them, then the server's order
        // put into the rows and painted.
        s.table->merkSort(kKey1, false);
        s.table->merkSort(kKey2, true);
        s.table->applyNewRowOrder(serverOrder());
        s.view->viewport()->repaint();
    }
    delete s.window;
}
BENCHMARK(SortTableByTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", minimum);

void PermutePlainView(benchmark::State& state)
{
    serverOrder();
    PlainModel* model = nullptr;
    Shown s = makePlain(&model);
    fillPlain(model);
    showAndPaint(s);
    for (auto _ : state) {
        state.PauseTiming();
        model->applyOrder(reversedOrder());
        s.view->viewport()->repaint();
        state.ResumeTiming();
        model->applyOrder(serverOrder());
        s.view->viewport()->repaint();
    }
    delete s.window;
}
BENCHMARK(PermutePlainView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", minimum);

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the program, so that every run fills warm memory.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const auto prepare = [] {
        // One fill beforehand, so that neither side's first run pays for
        // memory the program takes from the system for the first time.
        tableGeometry();
        Shown s = makeTable();
        fillTable(s.table);
        showAndPaint(s);
        delete s.window;
        QApplication::processEvents();
        return 0;
    };
    return runGuiBenchmarks(argc, argv, prepare, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("Fill and show 100,000 x 20, table over a plain view filled in one reset (goal <= 1.3x)",
                                 "FillAndShowTable/iterations:1/repeats:5", "FillAndShowPlainView/iterations:1/repeats:5");
        if (g_plainGrowth > 0)
            std::printf("Memory taken by filling, table over plain view (goal <= 1.3x): %.1f MB over %.1f MB, ratio %.2fx\n",
                        g_tableGrowth, g_plainGrowth, g_tableGrowth / g_plainGrowth);
        reporter.printPlainRatio("Scroll top to bottom by pages, table over plain view (goal <= 1.2x)",
                                 "ScrollTable/iterations:1/repeats:3", "ScrollPlainView/iterations:1/repeats:3");
        reporter.printPlainRatio("Sort 100,000 rows by two keys in the server's order, table over a plain model "
                                 "applying the same permutation (goal <= 1.5x)",
                                 "SortTableByTwoKeys/iterations:1/repeats:5", "PermutePlainView/iterations:1/repeats:5");
    });
}
