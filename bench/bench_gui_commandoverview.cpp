// Opening the command overview with five pages of 2,000 commands each
// (standard, process, the user's own and two work-group pages, read from
// their files), in the Qt look and in the native look, from the login's
// settings to the shown window, beside the same five files read with the
// same page reader into five trees of the same look on a plain window (the
// first one shown), and into five QTreeWidgets on a QTabWidget. Each run
// ends with the window laid out and painted once.
#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "commands/s3commandpage.h"
#include "commands/s3commandtree.h"
#include "model/s3enddialog.h"
#include "s3startvalues.h"

#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ratioreporter.h"
#include "treebench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 100;
constexpr int kPerFolder = 20;

// The page files, in the temporary folder as the server delivers them.
QStringList g_files;

s3CommandPage makePage(const QString& title)
{
    s3CommandPage page;
    page.title = title;
    for (int f = 0; f < kFolders; ++f) {
        s3CommandItem folder;
        folder.isNode = true;
        folder.text = QStringLiteral("%1 Ordner %2").arg(title).arg(f);
        for (int c = 0; c < kPerFolder; ++c) {
            s3CommandItem command;
            command.text = QStringLiteral("Kommando %1.%2").arg(f).arg(c);
            command.data = QStringLiteral("KUNDE %1").arg(f * kPerFolder + c);
            command.help = QStringLiteral("Kunden anlegen, suchen und bearbeiten");
            folder.children.append(command);
        }
        page.items.append(folder);
    }
    return page;
}

bool writePages()
{
    const QString var = s3TempFilePath(s3Literal("var"));
    const QStringList names{QStringLiteral("w32lay/standard.acm"), QStringLiteral("w32lay/processes.acm"),
                            QStringLiteral("eigene.ucm"), QStringLiteral("ucm/gruppe1.ucm"),
                            QStringLiteral("ucm/gruppe2.ucm")};
    for (const QString& name : names) {
        const QString path = QDir(var).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        s3String error;
        if (!s3WriteCommandPageFile(path, makePage(QFileInfo(name).baseName()), error))
            return false;
        g_files << path;
    }
    return true;
}

using treebench::measure;
using treebench::pause;
using treebench::resume;

void openOverview(benchmark::State& benchState, bool native)
{
    if (native)
        glob::testFlags()->remove(491);
    else
        glob::testFlags()->insert(491);
    measure(benchState, [](benchmark::State* state) {
        s3CommandSettings settings;
        settings.addGroupPage(s3Literal("gruppe1"));
        settings.addGroupPage(s3Literal("gruppe2"));
        glob::startValues()->userCommandsFile = g_files.at(2);
        s3EventModel* model = nullptr;
        s3String error;
        if (!s3OpenCommandOverview(settings, model, error)) {
            if (state)
                state->SkipWithError(qPrintable(error));
            return;
        }
        model->setQuitOnDelete(false);
        QApplication::processEvents();
        benchmark::DoNotOptimize(model->aktFrame());
        pause(state);
        // Ended as the program ends a dialog: its window goes and takes the
        // model with it (a model deleted by itself leaves its window behind,
        // 8 MB a round). No event loop runs here, so what was handed to
        // deleteLater is deleted by hand.
        s3EndDialog(model);
        s3CommandManager::setInstance(nullptr);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resume(state);
    });
    glob::testFlags()->remove(491);
}

void OpenOverviewQtLook(benchmark::State& state)
{
    openOverview(state, false);
}
BENCHMARK(OpenOverviewQtLook)->Unit(benchmark::kMillisecond)->Iterations(5);

void OpenOverviewNativeLook(benchmark::State& state)
{
    openOverview(state, true);
}
BENCHMARK(OpenOverviewNativeLook)->Unit(benchmark::kMillisecond)->Iterations(5);

bool readPage(const QString& path, s3CommandPage& page)
{
    QFile file(path);
    s3String error;
    return file.open(QIODevice::ReadOnly) && s3ParseCommandPageBytes(file.readAll(), page, error);
}

void fillTrees(benchmark::State& benchState, bool native)
{
    measure(benchState, [native](benchmark::State* state) {
        s3DocWindow* frame = treebench::makeFrame(native, QRect(0, 0, 700, 500));
        bool first = true;
        for (const QString& path : g_files) {
            s3CommandPage page;
            if (!readPage(path, page)) {
                if (state)
                    state->SkipWithError("page file unread");
                return;
            }
            const QRect rect(0, 0, 680, 480);
            s3Tree* tree = treebench::makeTree(frame, rect, native);
            s3CommandTree(s3Literal("baum"), tree).fill(page);
            tree->setVisible(first);
            first = false;
        }
        frame->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame);
        pause(state);
        delete frame;
        QApplication::processEvents();
        resume(state);
    });
}

void FillTreesQtLook(benchmark::State& state)
{
    fillTrees(state, false);
}
BENCHMARK(FillTreesQtLook)->Unit(benchmark::kMillisecond)->Iterations(5);

void FillTreesNativeLook(benchmark::State& state)
{
    fillTrees(state, true);
}
BENCHMARK(FillTreesNativeLook)->Unit(benchmark::kMillisecond)->Iterations(5);

QTreeWidgetItem* makeItem(const s3CommandItem& data)
{
    auto* item = new QTreeWidgetItem(QStringList{QString(data.text)});
    item->setData(0, Qt::UserRole, QString(data.data));
    item->setToolTip(0, data.help);
    for (const s3CommandItem& child : data.children)
        item->addChild(makeItem(child));
    return item;
}

void FillTreeWidgets(benchmark::State& benchState)
{
    measure(benchState, [](benchmark::State* state) {
        auto* tabs = new QTabWidget;
        tabs->resize(700, 500);
        for (const QString& path : g_files) {
            s3CommandPage page;
            if (!readPage(path, page)) {
                if (state)
                    state->SkipWithError("page file unread");
                return;
            }
            auto* view = new QTreeWidget;
            view->setHeaderHidden(true);
            QList<QTreeWidgetItem*> items;
            for (const s3CommandItem& data : page.items)
                items.append(makeItem(data));
            view->addTopLevelItems(items);
            view->expandToDepth(0);
            tabs->addTab(view, page.title);
        }
        tabs->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(tabs->count());
        pause(state);
        delete tabs;
        QApplication::processEvents();
        resume(state);
    });
}
BENCHMARK(FillTreeWidgets)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    treebench::prepareProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    s3String error;
    // The overview keeps its local settings (vozuguilocaln.ini) in a folder of
    // the run's own, never in the folder the program was started from.
    QTemporaryDir local;
    bool fatal = false;
    if (!local.isValid() || !s3Settings::initLocalSettingsDir(s3String(local.path()), &fatal, &error)) {
        fprintf(stderr, "no local settings folder: %s\n", qPrintable(error));
        return 1;
    }
    if (!s3TempDirCreate(&error) || !writePages()) {
        fprintf(stderr, "cannot write the page files: %s\n", qPrintable(error));
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printPlainRatio("Command overview of 5 pages of 2,000 commands, Qt look over its five trees filled directly",
                             "OpenOverviewQtLook/iterations:5", "FillTreesQtLook/iterations:5");
    reporter.printPlainRatio("Command overview of 5 pages of 2,000 commands, native look over its five trees filled directly",
                             "OpenOverviewNativeLook/iterations:5", "FillTreesNativeLook/iterations:5");
    reporter.printPlainRatio("Command overview of 5 pages of 2,000 commands, Qt look over five QTreeWidgets",
                             "OpenOverviewQtLook/iterations:5", "FillTreeWidgets/iterations:5");
    s3TempDirRemove();
    return 0;
}
