// The document window's costs: one user event from the Qt key event through
// the input handler and the window's gate to the model's recvEvent, beside the
// same key taken by a plain Qt event filter; and one Tab step in a window of
// 300 fields with the Tab order collected again, beside the step on a kept
// order and Qt's own focus chain.
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "model/s3eventmodel.h"
#include "widget/s3widget.h"

#include <platform/qtwindow.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

// Times a key press and a Tab step in a window of s3 widgets against the same work done by Qt
// alone. A benchmark builds a Form first, so creating the frame, its fields and their input
// handlers stays outside the timed loop, which then sends keys to one field or moves the focus on.
// After the loop the model's count or the frame's focus is checked, so that a run that did no work
// ends as an error and not as a fast figure. At the end main pairs the results by benchmark name,
// so a renamed function needs the same change in its string there.
class CountingModel : public s3EventModel
{
public:
    // Nothing but a count happens here, so the figure holds the way to the model and no handling
    // of the event.
    void recvEvent(s3Event&) override { ++received; }
    long received = 0;
};

// The frame, its model and the records of its fields.
struct Form
{
    CountingModel* model = new CountingModel;
    s3DocWindow* frame = nullptr;
    // The handlers are given the addresses of these records. A deque leaves its elements where
    // they are when it grows at the end; a vector would move them and leave the earlier handlers
    // with dangling pointers.
    std::deque<s3ChildInfo> infos;
    std::vector<s3IWidget*> fields;

    // count must be at least 1, because the first field is given the focus at the end.
    Form(bool native, int count)
    {
        frame = native ? static_cast<s3DocWindow*>(new s3DocWindowWin(model)) : new s3DocWindow(model);
        frame->setFrameGeometry(QRect(0, 0, 1200, 900));
        for (int i = 0; i < count; ++i) {
            s3IWidget* w = nullptr;
            if (native) {
                auto* edit = new s3Widget<s3EditControlKind>(frame);
                edit->setFocusPolicy(Qt::StrongFocus);
                edit->create();
                w = edit;
            } else {
                w = new s3Widget<s3LineEditKind>(frame);
            }
            // Ten fields to a row: field 23 is in column 3 of row 2, at x = 345 and y = 56. With
            // 300 fields the last row starts at y = 812 and the last column ends at x = 1145, so
            // all of them fit into the 1200 by 900 frame.
            w->setGeometry((i % 10) * 115, (i / 10) * 28, 110, 24);
            w->show();
            infos.emplace_back();
            infos.back().m_name = s3String("Feld%1").arg(i);
            infos.back().m_eventModel = model;
            new s3InputHandlerBase(w, nullptr, false, false, &infos.back());
            fields.push_back(w);
        }
        frame->show();
        // Activating needs a QWidget; for the native frame it is looked up from the window handle.
        QWidget* shown = native ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())) : frame;
        QApplication::setActiveWindow(shown->window());
        // The focus is requested once the window has been activated, and the events this causes
        // are run here, so that they don't fall into the measured loop.
        frame->requestFocus(fields.front(), Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    ~Form()
    {
        // The frame goes while infos still exists, since members are destroyed only after this
        // body. Events left over from closing are then run before the next benchmark starts.
        delete frame;
        QApplication::processEvents();
    }
    QWidget* keyTarget(s3IWidget* w) const
    {
        if (!w->isNativeWindows())
            return w->qWidget();
        // A native control is reached through the Qt object that belongs to its window handle;
        // where there is none, the widget's own qWidget() takes the key.
        QWidget* control = QControlFromWindow(reinterpret_cast<HWND>(w->winId()));
        return control ? control : w->qWidget();
    }
};

void gatedEvent(benchmark::State& state, bool native, bool anotherWindowWaits)
{
    Form form(native, 2);
    std::unique_ptr<Form> busy;
    if (anotherWindowWaits) {
        // Another screen waits for the server: the gate looks at all input.
        busy = std::make_unique<Form>(false, 1);
        // Stopped before the loop and started again after it, while this second form still exists.
        busy->frame->stopEvents();
        // Building the second form made its window the active one, so the measured form is
        // activated again.
        QApplication::setActiveWindow(form.frame->isNativeWindows()
                                          ? QWidgetFromWindow(reinterpret_cast<HWND>(form.frame->winId()))->window()
                                          : form.frame);
    }
    QWidget* target = form.keyTarget(form.fields.front());
    // Events that reached the model while the form was set up must not count.
    const long before = form.model->received;
    for (auto _ : state) {
        // A fresh event for each pass, so that no accepted flag is carried over from the last one.
        // The plain filter's loop builds the same event, so this cost is on both sides of the
        // ratio.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &key);
    }
    // sendEvent returns only after delivery, so the count is final here. It must match exactly:
    // after 1000 passes the model must have 1000 more events, and a key delivered twice fails as a
    // lost one does.
    if (form.model->received - before != long(state.iterations()))
        state.SkipWithError("not every key reached the model");
    if (busy)
        busy->frame->startEvents(true);
}

void GatedEventQt(benchmark::State& state)
{
    gatedEvent(state, false, false);
}
BENCHMARK(GatedEventQt);

void GatedEventNative(benchmark::State& state)
{
    gatedEvent(state, true, false);
}
BENCHMARK(GatedEventNative);

void GatedEventQtWhileAnotherWindowWaits(benchmark::State& state)
{
    gatedEvent(state, false, true);
}
BENCHMARK(GatedEventQtWhileAnotherWindowWaits);

// The anchor: the same key taken by a plain event filter of a line edit.
class PlainFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other events, such as those from showing the window, pass on to the line edit. Return
        // stops at the filter, so the edit's own key handling isn't part of the anchor.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
            return false;
        ++taken;
        return true;
    }
    long taken = 0;
};

void PlainEventFilter(benchmark::State& state)
{
    QWidget top;
    auto* edit = new QLineEdit(&top);
    PlainFilter filter;
    edit->installEventFilter(&filter);
    top.show();
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(edit, &key);
    }
    benchmark::DoNotOptimize(filter.taken);
}
BENCHMARK(PlainEventFilter);

void tabStep(benchmark::State& state, bool native, bool rebuild)
{
    Form form(native, 300);
    for (auto _ : state) {
        // Dropping the kept order makes the following step collect it again, so the two variants
        // differ by just that work.
        if (rebuild)
            form.frame->invalidateDialogControl();
        // Each step starts from the field the last one reached, so the loop wanders through the
        // form and doesn't repeat one step.
        form.frame->focusNextControl(form.frame->newFocus(), true);
    }
    if (form.frame->newFocus() == nullptr)
        state.SkipWithError("the focus went nowhere");
}

void TabStep300Rebuilt(benchmark::State& state)
{
    tabStep(state, false, true);
}
BENCHMARK(TabStep300Rebuilt)->Unit(benchmark::kMicrosecond);

void TabStep300Kept(benchmark::State& state)
{
    tabStep(state, false, false);
}
BENCHMARK(TabStep300Kept)->Unit(benchmark::kMicrosecond);

void TabStep300RebuiltNative(benchmark::State& state)
{
    tabStep(state, true, true);
}
BENCHMARK(TabStep300RebuiltNative)->Unit(benchmark::kMicrosecond);

// The anchor: Qt's own focus chain over 300 line edits.
void QtFocusNextChild300(benchmark::State& state)
{
    QWidget top;
    std::vector<QLineEdit*> edits;
    for (int i = 0; i < 300; ++i) {
        auto* edit = new QLineEdit(&top);
        // The same places as the fields of Form have, so both windows hold the same grid.
        edit->setGeometry((i % 10) * 115, (i / 10) * 28, 110, 24);
        edits.push_back(edit);
    }
    top.resize(1200, 900);
    top.show();
    QApplication::setActiveWindow(&top);
    // Qt steps on from the widget that has the focus, so the first edit gets it before the loop.
    edits.front()->setFocus();
    struct Chain : QWidget
    {
        using QWidget::focusNextChild;
    };
    for (auto _ : state)
        static_cast<Chain*>(&top)->focusNextChild();
}
BENCHMARK(QtFocusNextChild300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("One gated user event (Qt key to the model's recvEvent) over a plain Qt event filter",
                                 "GatedEventQt", "PlainEventFilter");
        reporter.printPlainRatio("The same in the native look", "GatedEventNative", "PlainEventFilter");
        reporter.printPlainRatio("The same while another window waits for the server", "GatedEventQtWhileAnotherWindowWaits",
                                 "PlainEventFilter");
        reporter.printPlainRatio("Tab step in 300 fields, order collected again, over Qt's focus chain", "TabStep300Rebuilt",
                                 "QtFocusNextChild300");
        reporter.printPlainRatio("Tab step in 300 fields, order collected again, over the kept order", "TabStep300Rebuilt",
                                 "TabStep300Kept");
        reporter.printPlainRatio("Native Tab step in 300 fields, order collected again, over Qt's focus chain",
                                 "TabStep300RebuiltNative", "QtFocusNextChild300");
    });
}
