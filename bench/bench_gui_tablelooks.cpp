// The order table of 25,000 rows of 25 columns in the native look (the grid
// control of pvdtblu) beside the Qt look and beside a plain QTableView over a
// minimal model of QString vectors: filling it cell by cell as the server
// sends it and showing it (time, and the memory the cells take), and
// scrolling it from top to bottom a page at a time, each page painted. The
// looks take each cell through setWidgetData, the path by which a record
// screen puts a server's answer into its table (one value record a cell, no
// row-wise way); the plain view gets all rows in one reset. The texts are
// made once; every side takes the same strings.
#include "buildpaths.h"
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tablewin.h"

#include <core/s3color.h>

#include <platform/windef.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include "ratioreporter.h"
#include "treebench.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 25000;
constexpr int kColumns = 25;
const QRect kWindow(0, 0, 1000, 700);

const std::vector<std::vector<QString>>& texts()
{
    static const std::vector<std::vector<QString>> rows = [] {
        const QString states[] = {QStringLiteral("offen"), QStringLiteral("geliefert"), QStringLiteral("berechnet")};
        std::vector<std::vector<QString>> out(kRows, std::vector<QString>(kColumns));
        for (int r = 0; r < kRows; ++r) {
            std::vector<QString>& row = out[size_t(r)];
            row[0] = QString::number(100000 + (r * 7919) % kRows);
            row[1] = QStringLiteral("Artikel %1").arg((r * 31) % 5000);
            row[2] = QString::number((r * 13) % 250 + 1);
            row[3] = QStringLiteral("%1,%2").arg((r * 17) % 900).arg(r % 100, 2, 10, QLatin1Char('0'));
            row[4] = QStringLiteral("%1.%2.2026").arg(r % 28 + 1).arg(r % 12 + 1);
            row[5] = states[(r / 7) % 3];
            for (int c = 6; c < kColumns; ++c)
                row[size_t(c)] = QStringLiteral("Wert %1.%2").arg(r % 997).arg(c);
        }
        return out;
    }();
    return rows;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Bytes per cell of the last fill of each side, for the closing note.
std::map<std::string, double>& bytesPerCell()
{
    static std::map<std::string, double> kept;
    return kept;
}

s3Table* makeTable(s3DocWindow* frame, bool native)
{
    const QRect rect(0, 0, kWindow.width() - 20, kWindow.height() - 20);
    s3Table* table = native ? static_cast<s3Table*>(new s3TableWin(frame, rect, false)) : new s3TableQt(frame, rect, false);
    for (int c = 0; c < kColumns; ++c) {
        s3TableColumnDescription column;
        column.alignment = c == 2 || c == 3 ? Qt::AlignRight : Qt::AlignLeft;
        column.maxChar = 20;
        column.width = 80;
        column.title = s3String(QStringLiteral("Spalte %1").arg(c));
        table->appendColumn(column);
    }
    return table;
}

// Each cell's value record, as the server's answer gives it, to `take`.
template <class Take>
void forEachCell(Take take)
{
    const auto& rows = texts();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            s3WidgetDataItem item(s3String(rows[size_t(r)][size_t(c)]), s3String(), s3TransparentColor(), s3TransparentColor(),
                                  false, r);
            item.setColumn(c);
            take(item);
        }
}

void fill(s3Table* table)
{
    forEachCell([table](const s3WidgetDataItem& item) { table->setWidgetData(item); });
}

void fillTable(benchmark::State& benchState, bool native)
{
    texts();
    treebench::measure(benchState, [native](benchmark::State* state) {
        treebench::pause(state);
        s3DocWindow* frame = treebench::makeFrame(native, kWindow);
        frame->show();
        QApplication::processEvents();
        const size_t before = heapInUse();
        treebench::resume(state);
        s3Table* table = makeTable(frame, native);
        table->show();
        fill(table);
        QApplication::processEvents();
        benchmark::DoNotOptimize(table->rowCount());
        treebench::pause(state);
        bytesPerCell()[native ? "native" : "Qt"] = double(heapInUse() - before) / (kRows * kColumns);
        delete frame;
        QApplication::processEvents();
        treebench::resume(state);
    });
}

void FillNativeTable(benchmark::State& state)
{
    fillTable(state, true);
}
BENCHMARK(FillNativeTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void FillQtTable(benchmark::State& state)
{
    fillTable(state, false);
}
BENCHMARK(FillQtTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The value records alone, made and dropped as both looks' fills make them:
// what a fill through setWidgetData costs before any table takes a cell.
void MakeCellRecords(benchmark::State& state)
{
    texts();
    for (auto _ : state) {
        int taken = 0;
        forEachCell([&taken](const s3WidgetDataItem& item) {
            benchmark::DoNotOptimize(&item);
            ++taken;
        });
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(MakeCellRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plain anchor: the strings in vectors, all rows put in inside one reset
// of the shown view, as a plain program does that has them at once.
class PlainModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return m_rows[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QVariant();
        return QStringLiteral("Spalte %1").arg(section);
    }
    void beginFill() { beginResetModel(); }
    void endFill() { endResetModel(); }
    // Between beginFill and endFill.
    void setCell(int row, int column, const QString& text)
    {
        if (row == int(m_rows.size()))
            m_rows.emplace_back(size_t(kColumns));
        m_rows[size_t(row)][size_t(column)] = text;
    }

private:
    std::vector<std::vector<QString>> m_rows;
};

void FillPlainTableView(benchmark::State& benchState)
{
    texts();
    treebench::measure(benchState, [](benchmark::State* state) {
        treebench::pause(state);
        auto* top = new QWidget;
        top->setGeometry(kWindow);
        top->show();
        QApplication::processEvents();
        const size_t before = heapInUse();
        treebench::resume(state);
        auto* model = new PlainModel(top);
        auto* view = new QTableView(top);
        view->setGeometry(0, 0, kWindow.width() - 20, kWindow.height() - 20);
        view->setModel(model);
        view->show();
        const auto& rows = texts();
        model->beginFill();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                model->setCell(r, c, rows[size_t(r)][size_t(c)]);
        model->endFill();
        QApplication::processEvents();
        benchmark::DoNotOptimize(model->rowCount(QModelIndex()));
        treebench::pause(state);
        bytesPerCell()["QTableView"] = double(heapInUse() - before) / (kRows * kColumns);
        delete top;
        QApplication::processEvents();
        treebench::resume(state);
    });
}
BENCHMARK(FillPlainTableView)->Unit(benchmark::kMillisecond)->Iterations(3);

// A page at a time from the first row to the last, each page painted.
void scrollTable(benchmark::State& benchState, bool native)
{
    texts();
    s3DocWindow* frame = treebench::makeFrame(native, kWindow);
    frame->show();
    s3Table* table = makeTable(frame, native);
    table->show();
    fill(table);
    QApplication::processEvents();
    for (auto _ : benchState) {
        table->setFirstVisibleRow(0);
        QApplication::processEvents();
        int pages = 0;
        for (;;) {
            const int top = table->firstVisibleRow();
            const int next = top + qMax(1, table->visibleRowCount());
            if (next >= table->rowCount())
                break;
            table->setFirstVisibleRow(next);
            QApplication::processEvents();
            if (table->firstVisibleRow() == top)
                break;
            ++pages;
        }
        benchmark::DoNotOptimize(pages);
        benchState.counters["pages"] = pages;
    }
    delete frame;
    QApplication::processEvents();
}

void ScrollNativeTable(benchmark::State& state)
{
    scrollTable(state, true);
}
BENCHMARK(ScrollNativeTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void ScrollQtTable(benchmark::State& state)
{
    scrollTable(state, false);
}
BENCHMARK(ScrollQtTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    treebench::prepareProcess();
    QApplication app(argc, argv);
    // The grid control's library, as the client loads it.
    SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
    if (!LoadLibraryW(L"pvdtblu.dll")) {
        std::fprintf(stderr, "the grid's library pvdtblu did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Fill and show 25,000 x 25 cells, native over the Qt table", "FillNativeTable/iterations:3",
                        "FillQtTable/iterations:3", 1.5);
    reporter.printPlainRatio("Fill and show 25,000 x 25 cells, native over a plain QTableView filled in one reset (goal <= 2x)",
                             "FillNativeTable/iterations:3", "FillPlainTableView/iterations:3");
    reporter.printPlainRatio("The value records alone (made by both looks' fills) over the plain QTableView's fill",
                             "MakeCellRecords/iterations:3", "FillPlainTableView/iterations:3");
    reporter.printRatio("Scroll 25,000 rows a page at a time, native over the Qt table", "ScrollNativeTable/iterations:3",
                        "ScrollQtTable/iterations:3", 1.5);
    for (const auto& kept : bytesPerCell())
        std::printf("Memory per cell after the fill, %s: %.1f bytes\n", kept.first.c_str(), kept.second);
    if (bytesPerCell().count("native") && bytesPerCell()["Qt"] > 0)
        std::printf("Memory per cell, native over the Qt look: %.2fx (goal <= 1.5x)\n",
                    bytesPerCell()["native"] / bytesPerCell()["Qt"]);
    return 0;
}
