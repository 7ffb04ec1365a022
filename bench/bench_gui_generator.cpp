// A form of 300 labelled entry fields: layout text built into a laid-out window
// by the generator in each look, against QUiLoader loading the same form from
// a .ui file and its QGridLayout laying it out; and laying the form out again
// after a resize, against QGridLayout doing the same.
#include "frame/s3docwindow.h"
#include "layout/gridlayout.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "layout/s3layouttext.h"
#include "layout/s3layouttextwriter.h"

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QUiLoader>

#include <memory>

namespace {

constexpr int kFields = 300;

// Two label-field pairs per row in a grid of four columns, in the main window's pane.
QString formText()
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("form"), QStringLiteral("Form"), QStringLiteral("GRID_LAYOUT 1"));
    text.beginPane(0, QStringLiteral("paneCentralWidget"), 4, QStringLiteral("FILL_BOTH NOAUTOSCROLL"));
    for (int i = 0; i < kFields; ++i) {
        text.add(QStringLiteral("STATIC")).addQuoted(QStringLiteral("TEXT"), QStringLiteral("Feld %1:").arg(i)).endStatement();
        text.add(QStringLiteral("EDIT"))
            .addQuoted(QStringLiteral("NAME"), QStringLiteral("f%1").arg(i))
            .addKeywordNumbers(QStringLiteral("DIM"), 20, 1)
            .add(QStringLiteral(" FILL_HORIZONTAL"))
            .endStatement();
    }
    s3LayoutTextWriter::writeEnd(text);
    s3LayoutTextWriter::writeEnd(text);
    return text;
}

// The same form as Qt Designer writes it: a main window whose central widget
// holds a grid of labels and line edits.
QByteArray formUi()
{
    QByteArray ui = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n<class>Form</class>\n"
                    "<widget class=\"QMainWindow\" name=\"Form\">\n"
                    "<property name=\"windowTitle\"><string>Form</string></property>\n"
                    "<widget class=\"QWidget\" name=\"centralwidget\">\n"
                    "<layout class=\"QGridLayout\" name=\"grid\">\n";
    for (int i = 0; i < kFields; ++i) {
        const int row = i / 2;
        const int column = (i % 2) * 2;
        ui += QStringLiteral("<item row=\"%1\" column=\"%2\"><widget class=\"QLabel\" name=\"l%3\">"
                             "<property name=\"text\"><string>Feld %3:</string></property></widget></item>\n"
                             "<item row=\"%1\" column=\"%4\"><widget class=\"QLineEdit\" name=\"f%3\"/></item>\n")
                  .arg(row)
                  .arg(column)
                  .arg(i)
                  .arg(column + 1)
                  .toUtf8();
    }
    ui += "</layout>\n</widget>\n</widget>\n<resources/>\n<connections/>\n</ui>\n";
    return ui;
}

const QString& form()
{
    static const QString text = formText();
    return text;
}

std::unique_ptr<s3DocWindow> buildForm(bool native)
{
    maskParser parser(form(), false);
    s3LayoutElement document;
    if (!parser.readLayout(document))
        return nullptr;
    s3LayoutGenerator generator(nullptr, native);
    if (!generator.buildFrames(document))
        return nullptr;
    generator.release();
    return std::unique_ptr<s3DocWindow>(generator.mainFrame());
}

// One pass of each measured loop is a function of its own, so that a profiler
// can count the instructions of exactly that pass.
Q_NEVER_INLINE bool buildAndDiscardForm(bool native)
{
    std::unique_ptr<s3DocWindow> frame = buildForm(native);
    if (!frame)
        return false;
    benchmark::DoNotOptimize(frame->size());
    // What the windows posted to themselves is part of the work.
    QCoreApplication::sendPostedEvents();
    frame.reset();
    QCoreApplication::sendPostedEvents();
    return true;
}

void BuildForm300(benchmark::State& state, bool native)
{
    for (auto _ : state) {
        if (!buildAndDiscardForm(native)) {
            state.SkipWithError("the form did not build");
            return;
        }
    }
}
void BuildForm300Qt(benchmark::State& state) { BuildForm300(state, false); }
void BuildForm300Native(benchmark::State& state) { BuildForm300(state, true); }

Q_NEVER_INLINE bool loadAndDiscardUi(QUiLoader& loader, const QByteArray& ui)
{
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> window(loader.load(&buffer));
    if (!window)
        return false;
    // Sized to its content and laid out, as the generator's window is.
    window->adjustSize();
    window->layout()->activate();
    benchmark::DoNotOptimize(window->size());
    QCoreApplication::sendPostedEvents();
    window.reset();
    QCoreApplication::sendPostedEvents();
    return true;
}

void LoadUiForm300(benchmark::State& state)
{
    const QByteArray ui = formUi();
    QUiLoader loader;
    for (auto _ : state) {
        if (!loadAndDiscardUi(loader, ui)) {
            state.SkipWithError("the form did not load");
            return;
        }
    }
}

// The pane that holds the form's cells.
s3IWidget* cellsOf(s3DocWindow* frame)
{
    for (QObject* o : frame->qObject()->findChildren<QObject*>(QStringLiteral("paneCentralWidget")))
        if (s3IWidget* w = s3IWidgetOf(o))
            return w;
    return nullptr;
}

// What the program does when its window is resized: the pane that holds the
// cells takes its new size and lays its cells out on hearing it (WM_SIZE in
// the native look, a resize event in the Qt one), once. The window is not
// shown, as QGridLayout's is not, so nothing is painted; a hidden Qt widget
// keeps its resize event until it is shown, and here it gets it at once, as
// a shown one does.
Q_NEVER_INLINE void relayoutForm(s3IWidget* cells, const QSize& size)
{
    QWidget* pane = cells->isNativeWindows() ? nullptr : cells->qWidget();
    const QSize before = cells->size();
    cells->resize(size);
    if (pane && pane->testAttribute(Qt::WA_PendingResizeEvent)) {
        pane->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(size, before);
        QCoreApplication::sendEvent(pane, &event);
    }
    QCoreApplication::sendPostedEvents();
}

void RelayoutForm300(benchmark::State& state, bool native)
{
    std::unique_ptr<s3DocWindow> frame = buildForm(native);
    s3IWidget* cells = frame ? cellsOf(frame.get()) : nullptr;
    if (!cells || !cells->gridLayout()) {
        state.SkipWithError("the form did not build");
        return;
    }
    const QSize size = cells->size();
    bool wide = false;
    GridLayout* grid = cells->gridLayout();
    for (auto _ : state) {
        wide = !wide;
        const int before = grid->passes();
        relayoutForm(cells, size + QSize(wide ? 120 : 60, 0));
        if (grid->passes() != before + 1) {
            state.SkipWithError("a resize did not lay the form out exactly once");
            return;
        }
    }
}
void RelayoutForm300Qt(benchmark::State& state) { RelayoutForm300(state, false); }
void RelayoutForm300Native(benchmark::State& state) { RelayoutForm300(state, true); }

Q_NEVER_INLINE void relayoutGrid(QLayout* grid, const QSize& size)
{
    grid->setGeometry(QRect(QPoint(0, 0), size));
    QCoreApplication::sendPostedEvents();
}

void RelayoutQGridLayout300(benchmark::State& state)
{
    const QByteArray ui = formUi();
    QUiLoader loader;
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> window(loader.load(&buffer));
    auto* main = qobject_cast<QMainWindow*>(window.get());
    QLayout* grid = main ? main->centralWidget()->layout() : nullptr;
    if (!grid) {
        state.SkipWithError("the form did not load");
        return;
    }
    window->adjustSize();
    grid->activate();
    const QSize size = main->centralWidget()->size();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        relayoutGrid(grid, size + QSize(wide ? 120 : 60, 0));
    }
}

} // namespace

BENCHMARK(BuildForm300Qt)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildForm300Native)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadUiForm300)->Unit(benchmark::kMillisecond);
BENCHMARK(RelayoutForm300Qt)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelayoutForm300Native)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelayoutQGridLayout300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("Form of 300 fields built and laid out, Qt look over QUiLoader", "BuildForm300Qt",
                                 "LoadUiForm300");
        reporter.printPlainRatio("Form of 300 fields built and laid out, native look over QUiLoader", "BuildForm300Native",
                                 "LoadUiForm300");
        reporter.printPlainRatio("Form laid out again after a resize, Qt look over QGridLayout", "RelayoutForm300Qt",
                                 "RelayoutQGridLayout300");
        reporter.printPlainRatio("Form laid out again after a resize, native look over QGridLayout",
                                 "RelayoutForm300Native", "RelayoutQGridLayout300");
    });
}
