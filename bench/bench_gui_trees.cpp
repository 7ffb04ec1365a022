// Filling a tree of 100,000 and of 1,000,000 entries (folders of 99 commands,
// every folder expanded) as a screen does, cell by cell through setWidgetData, in
// the Qt look and in the native look, beside the same tree made of
// QStandardItems in a QTreeView: inserted one at a time into the shown view,
// and built the idiomatic batched way (each folder's rows appended at once,
// the model complete before the view shows it). Each run ends with the tree laid out and
// painted once. Every variant first fills once untimed and the allocator
// keeps freed memory, so that all of them reuse warm memory. Each variant also
// reports the heap its filled tree holds ("MiB", the allocator's bytes in use
// with the tree shown, over those before it was made).
#include "widget/list/s3listboxwin.h"
#include "widget/s3widgetdataitem.h"

#include <QApplication>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>

#include "ratioreporter.h"
#include "treebench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <malloc.h>
#include <string>

namespace {

// A folder and its 99 commands make a block of 100 entries, so the sizes given to the benchmarks
// should be multiples of 100.
constexpr int kPerFolder = 99;

int folderCount(const benchmark::State& state)
{
    // The benchmark argument counts entries with the folder rows included: 100,000 / (99 + 1)
    // gives 1,000 folders, which fill 1,000 * 100 rows again. The division truncates, so a size of
    // 150 would fill one folder only.
    return int(state.range(0) / (kPerFolder + 1));
}

// The heap held between a mark and now, in MiB.
struct HeapMark
{
    // The member initializer reads the allocator, so merely declaring a HeapMark sets the mark,
    // and the place of the declaration decides what is counted.
    size_t start = mallinfo2().uordblks;
    // The subtraction is unsigned and comes before the conversion, so the result holds only while
    // at least as much heap is in use as at the mark.
    double mib() const { return double(mallinfo2().uordblks - start) / (1024.0 * 1024.0); }
};

// The heap of the last filled tree of each run, by the run's name.
std::map<std::string, double>& heapByRun()
{
    // Shared by the benchmarks, which write it through reportHeap, and main, which reads it once
    // they have all run.
    static std::map<std::string, double> heap;
    return heap;
}

void reportHeap(benchmark::State& state, const char* name, double mib)
{
    state.counters["MiB"] = mib;
    // The key is name and size, as in "FillTreeQtLook/100000", without the "/iterations:3" that
    // the reporter's names carry. main builds the same key for its lookup, and a later run under
    // the same key replaces the value.
    heapByRun()[std::string(name) + "/" + std::to_string(state.range(0))] = mib;
}

// Sends one cell to the tree as an item of its own. The row goes in through the constructor and
// the column through setColumn, and both must be set before setWidgetData hands the item over.
void cell(s3Tree* tree, int row, int column, const QString& value)
{
    s3WidgetDataItem item(value, s3String(), QColor(), QColor(), false, row);
    item.setColumn(column);
    tree->setWidgetData(item);
}

using treebench::measure;
using treebench::pause;
using treebench::resume;

// Fills the tree in either look; only the frame and the tree are made differently, so the two
// looks get the same cells in the same order. The lambda writes heap by reference, so after
// measure returns it holds the figure of the last fill.
void fillTree(benchmark::State& benchState, const char* name, bool native)
{
    const int folders = folderCount(benchState);
    double heap = 0;
    measure(benchState, [native, folders, &heap](benchmark::State* state) {
        pause(state);
        // The frame is made, shown and its events drained while the clock is paused, so the time
        // covers the tree and not its window.
        s3DocWindow* frame = treebench::makeFrame(native, QRect(0, 0, 500, 600));
        frame->show();
        QApplication::processEvents();
        resume(state);
        // Set after the frame exists and before the tree does, so the difference is the tree with
        // its contents alone.
        const HeapMark mark;
        s3Tree* tree = treebench::makeTree(frame, QRect(0, 0, 480, 580), native);
        // The order of these calls gives the column numbers used below: 0 is the level, 1 the
        // status and 2 the text.
        tree->appendTreeInfo(s3TreeInfo::level);
        tree->appendTreeInfo(s3TreeInfo::status);
        tree->appendTreeInfo(s3TreeInfo::text);
        tree->show();
        // Counts folders and commands alike. Folder f lands on row f * 100 and its command c on f
        // * 100 + 1 + c, so the first command of folder 2 is on row 201.
        int row = 0;
        for (int f = 0; f < folders; ++f) {
            // The level cell makes the hierarchy: "0" for a folder, "1" for the commands that
            // follow it. Folders get no status cell, so a folder costs two calls and a command
            // three.
            cell(tree, row, 0, QStringLiteral("0"));
            cell(tree, row, 2, QStringLiteral("Ordner %1").arg(f));
            ++row;
            for (int c = 0; c < kPerFolder; ++c) {
                cell(tree, row, 0, QStringLiteral("1"));
                cell(tree, row, 1, QStringLiteral(" "));
                cell(tree, row, 2, QStringLiteral("Befehl %1.%2").arg(f).arg(c));
                ++row;
            }
        }
        // Still timed: the layout and painting that the fill left pending happen here.
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree->getCount());
        pause(state);
        // Must be read before the frame is deleted, and with the clock paused so that asking the
        // allocator costs no measured time.
        heap = mark.mib();
        delete frame;
        QApplication::processEvents();
        resume(state);
    });
    reportHeap(benchState, name, heap);
}

void FillTreeQtLook(benchmark::State& state)
{
    fillTree(state, "FillTreeQtLook", false);
}
// The fixed iteration count becomes part of the run's name, "FillTreeQtLook/100000/iterations:3".
// main looks runs up by that full name, so a change to the count or the sizes here must be made
// there too.
BENCHMARK(FillTreeQtLook)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000)->Arg(1000000);

void FillTreeNativeLook(benchmark::State& state)
{
    fillTree(state, "FillTreeNativeLook", true);
}
BENCHMARK(FillTreeNativeLook)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000)->Arg(1000000);

// The anchor with single inserts. Model and view are connected before the first row exists, so the
// view is told of every insertion as it happens.
void FillStandardItemModel(benchmark::State& benchState)
{
    const int folders = folderCount(benchState);
    double heap = 0;
    measure(benchState, [folders, &heap](benchmark::State* state) {
        pause(state);
        auto* top = new QWidget;
        top->resize(500, 600);
        top->show();
        QApplication::processEvents();
        resume(state);
        const HeapMark mark;
        // The model is a child of top, like the view, so the one delete of top at the end frees
        // both.
        auto* model = new QStandardItemModel(top);
        auto* view = new QTreeView(top);
        view->setGeometry(0, 0, 480, 580);
        view->setHeaderHidden(true);
        view->setModel(model);
        view->show();
        for (int f = 0; f < folders; ++f) {
            auto* folder = new QStandardItem(QStringLiteral("Ordner %1").arg(f));
            // The folder has to be in the model before folder->index() is asked for below, since
            // an item outside a model has no valid index.
            model->appendRow(folder);
            for (int c = 0; c < kPerFolder; ++c)
                folder->appendRow(new QStandardItem(QStringLiteral("Befehl %1.%2").arg(f).arg(c)));
            // Expanded only after its 99 commands are in, so they are inserted below a folder that
            // is still closed.
            view->expand(folder->index());
        }
        QApplication::processEvents();
        // Counts the top-level rows only, the 1,000 folders of a 100,000 entry tree; the call just
        // keeps the model's result in use.
        benchmark::DoNotOptimize(model->rowCount());
        pause(state);
        heap = mark.mib();
        delete top;
        QApplication::processEvents();
        resume(state);
    });
    reportHeap(benchState, "FillStandardItemModel", heap);
}
BENCHMARK(FillStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000)->Arg(1000000);

// The anchor with batched inserts. The items are first joined into subtrees outside the model,
// where no view has to be told of anything, and enter it in a single step.
void FillStandardItemModelBatched(benchmark::State& benchState)
{
    const int folders = folderCount(benchState);
    double heap = 0;
    measure(benchState, [folders, &heap](benchmark::State* state) {
        pause(state);
        auto* top = new QWidget;
        top->resize(500, 600);
        top->show();
        QApplication::processEvents();
        resume(state);
        const HeapMark mark;
        auto* model = new QStandardItemModel(top);
        QList<QStandardItem*> folderItems;
        folderItems.reserve(folders);
        for (int f = 0; f < folders; ++f) {
            auto* folder = new QStandardItem(QStringLiteral("Ordner %1").arg(f));
            QList<QStandardItem*> commands;
            commands.reserve(kPerFolder);
            for (int c = 0; c < kPerFolder; ++c)
                commands.append(new QStandardItem(QStringLiteral("Befehl %1.%2").arg(f).arg(c)));
            // appendRows makes each item of the list a row of its own. appendRow with the same
            // list would make one row of 99 columns.
            folder->appendRows(commands);
            folderItems.append(folder);
        }
        // Each folder brings its commands along, so this one insertion completes the model.
        model->invisibleRootItem()->appendRows(folderItems);
        auto* view = new QTreeView(top);
        view->setGeometry(0, 0, 480, 580);
        view->setHeaderHidden(true);
        view->setModel(model);
        // Expanding before show lets the first layout see the whole open tree.
        view->expandAll();
        view->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(model->rowCount());
        pause(state);
        heap = mark.mib();
        delete top;
        QApplication::processEvents();
        resume(state);
    });
    reportHeap(benchState, "FillStandardItemModelBatched", heap);
}
BENCHMARK(FillStandardItemModelBatched)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000)->Arg(1000000);

// A list box of 100,000 rows of three columns, filled as the list dialog
// does and then shown, beside the same rows in a QListWidget.
constexpr int kListRows = 100000;

// The line breaks separate the three columns. Row 10,000 gives "Kunde 10000", "27,00" and "Ort 9",
// from 10000 % 9973 and 10000 % 97.
QString listRow(int r)
{
    return QStringLiteral("Kunde %1\n%2,00\nOrt %3").arg(r).arg(r % 9973).arg(r % 97);
}

void fillList(benchmark::State& benchState, bool native)
{
    measure(benchState, [native](benchmark::State* state) {
        pause(state);
        s3DocWindow* frame = treebench::makeFrame(native, QRect(0, 0, 500, 600));
        frame->show();
        QApplication::processEvents();
        resume(state);
        const QRect rect(0, 0, 480, 580);
        // Only the constructor differs between the looks; the columns and rows go through the same
        // s3ListBox pointer.
        s3ListBox* list = native ? new s3ListBoxWin(frame, rect, false, false, false) : new s3ListBox(frame, rect, false, false, false);
        // The columns come before the rows, and there must be as many as listRow has fields.
        list->addColumn(QStringLiteral("Kunde"), false);
        list->addColumn(QStringLiteral("Betrag"), true);
        list->addColumn(QStringLiteral("Ort"), false);
        for (int r = 0; r < kListRows; ++r)
            list->addRow(listRow(r), false, false);
        list->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(list->rowCount());
        pause(state);
        delete frame;
        QApplication::processEvents();
        resume(state);
    });
}

void FillListBoxQtLook(benchmark::State& state)
{
    fillList(state, false);
}
// Without an argument the run's name has no size in it: "FillListBoxQtLook/iterations:3".
BENCHMARK(FillListBoxQtLook)->Unit(benchmark::kMillisecond)->Iterations(3);

void FillListBoxNativeLook(benchmark::State& state)
{
    fillList(state, true);
}
BENCHMARK(FillListBoxNativeLook)->Unit(benchmark::kMillisecond)->Iterations(3);

void FillListWidget(benchmark::State& benchState)
{
    measure(benchState, [](benchmark::State* state) {
        pause(state);
        auto* top = new QWidget;
        top->resize(500, 600);
        top->show();
        QApplication::processEvents();
        resume(state);
        auto* list = new QListWidget(top);
        list->setGeometry(0, 0, 480, 580);
        // A QListWidget item is a single text, in which line breaks would make the row three lines
        // tall, so tabs take their place.
        for (int r = 0; r < kListRows; ++r)
            list->addItem(listRow(r).replace(QLatin1Char('\n'), QLatin1Char('\t')));
        list->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(list->count());
        pause(state);
        delete top;
        QApplication::processEvents();
        resume(state);
    });
}
BENCHMARK(FillListWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    treebench::prepareProcess();
    QApplication app(argc, argv);
    // Runs after QApplication has taken its own options out of argc and argv, so the benchmark
    // library parses what is left.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A full run name is put together from these parts: "FillTreeQtLook/" + "100000" +
    // "/iterations:3".
    const std::string qt = "FillTreeQtLook/", native = "FillTreeNativeLook/", plain = "FillStandardItemModel/",
                      batched = "FillStandardItemModelBatched/", runs = "/iterations:3";
    for (const char* size : {"100000", "1000000"}) {
        const std::string entries = size;
        const std::string what = "Tree of " + entries + " entries, ";
        for (const auto& [look, name] : {std::pair{"Qt look", qt}, std::pair{"native look", native}}) {
            reporter.printPlainRatio((what + look + " over QStandardItemModel in a QTreeView (goal <= 1.5x)").c_str(),
                                     name + size + runs, plain + size + runs);
            reporter.printPlainRatio((what + look + " over the batched QStandardItemModel").c_str(), name + size + runs,
                                     batched + size + runs);
            // operator[] yields 0 for a run that did not take place, for example when a filter
            // left it out. The test of anchor below then skips the line instead of dividing by
            // zero.
            const double heap = heapByRun()[name + size], anchor = heapByRun()[plain + size];
            if (anchor > 0)
                std::printf("%s%s, heap over QStandardItemModel (goal <= 1.5x): %.1f MiB over %.1f MiB, ratio %.2fx\n",
                            what.c_str(), look, heap, anchor, heap / anchor);
        }
    }
    // Divides the time of the large tree by that of the small one of the same variant, so 10x
    // means that the cost per entry stayed the same.
    for (const auto& [look, name] : {std::pair{"Qt look", qt}, std::pair{"native look", native},
                                     std::pair{"QStandardItemModel", plain}, std::pair{"batched QStandardItemModel", batched}})
        reporter.printPlainRatio((std::string("Tree growth from 100,000 to 1,000,000 entries, ") + look + " (linear: 10x)").c_str(),
                                 name + "1000000" + runs, name + "100000" + runs);
    reporter.printPlainRatio("List box of 100,000 rows, Qt look over QListWidget", "FillListBoxQtLook/iterations:3",
                             "FillListWidget/iterations:3");
    reporter.printPlainRatio("List box of 100,000 rows, native look over QListWidget", "FillListBoxNativeLook/iterations:3",
                             "FillListWidget/iterations:3");
    return 0;
}
