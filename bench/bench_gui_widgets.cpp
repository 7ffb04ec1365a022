// The widget layer's costs: building and painting a frame of 200 widgets of
// mixed kinds in the native look and in the Qt look, each beside the same
// frame made of plain Qt widgets, and calls through the widget interface and
// the joint template beside the same QWidget calls.
#include "frame/s3docwindow.h"
#include "widget/s3widget.h"

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>

namespace {

template <class T>
s3IWidget* make(s3IWidget* parent)
{
    auto* w = new s3Widget<T>(parent);
    w->create();
    return w;
}

// A combo box that chooses from its list, as the plain frame's QComboBox and
// every combo box of a generated form do.
s3IWidget* makeComboBox(s3IWidget* parent, bool native)
{
    auto* w = new s3Widget<s3ComboBoxKind>(parent);
    if (native)
        w->zWindow::setStyle(w->zWindow::style() | CBS_DROPDOWNLIST);
    w->create();
    return w;
}

// Texts, entry fields, buttons, check boxes, combo boxes and panes, eight a row.
s3DocWindow* frameOf200(bool native)
{
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, native);
    frame->setFrameGeometry(QRect(0, 0, 1000, 800));
    for (int i = 0; i < 200; ++i) {
        s3IWidget* w = nullptr;
        switch (i % 6) {
        case 0: w = make<s3StaticTextKind>(frame); break;
        case 1: w = native ? make<s3EditControlKind>(frame) : new s3Widget<s3LineEditKind>(frame); break;
        case 2: w = make<s3PushButtonKind>(frame); break;
        case 3: w = make<s3CheckBoxKind>(frame); break;
        case 4: w = makeComboBox(frame, native); break;
        default: w = make<s3PaneKind>(frame); break;
        }
        w->setText(s3String("Feld %1").arg(i));
        w->setGeometry((i % 8) * 120, (i / 8) * 30, 110, 24);
        w->show();
    }
    frame->show();
    return frame;
}

// The anchor: the same kinds, texts and places as plain Qt widgets in a plain window.
QWidget* plainFrameOf200()
{
    auto* frame = new QWidget;
    frame->setGeometry(0, 0, 1000, 800);
    for (int i = 0; i < 200; ++i) {
        const QString text = QStringLiteral("Feld %1").arg(i);
        QWidget* w = nullptr;
        switch (i % 6) {
        case 0: w = new QLabel(text, frame); break;
        case 1: w = new QLineEdit(text, frame); break;
        case 2: w = new QPushButton(text, frame); break;
        case 3: w = new QCheckBox(text, frame); break;
        case 4: {
            auto* combo = new QComboBox(frame);
            combo->addItem(text);
            w = combo;
            break;
        }
        // A pane is a plain container on every side: the looks' panes draw no
        // frame of their own, so neither does the anchor's.
        default: w = new QFrame(frame); break;
        }
        w->setGeometry((i % 8) * 120, (i / 8) * 30, 110, 24);
        w->show();
    }
    frame->show();
    return frame;
}

QWidget* screenWidget(s3DocWindow* frame)
{
    return frame->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())) : frame;
}

// Controls found at their places (the top left of each of the 200 slots among
// the painted widget's descendants, 110 wide: a drop-down list's window is
// taller than its field) and drawn (their field in the painted image holds
// more than one colour), per side, for the closing note. Panes are empty
// containers on every side and are counted apart.
struct DrawnCount
{
    int found = 0;
    int drawn = 0;
    int panes = 0;
};
std::map<std::string, DrawnCount> g_drawn;

void countDrawn(const char* side, QWidget* widget, const QImage& image)
{
    std::set<std::pair<int, int>> places;
    DrawnCount count;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->width() != 110 || child->height() < 24)
            continue;
        const QPoint at = child->mapTo(widget, QPoint(0, 0));
        if (at.x() % 120 != 0 || at.y() % 30 != 0 || !places.insert({at.x(), at.y()}).second)
            continue;
        if (((at.y() / 30) * 8 + at.x() / 120) % 6 == 5) {
            ++count.panes;
            continue;
        }
        ++count.found;
        const QRect area = QRect(at, QSize(110, 24)).intersected(image.rect());
        const QRgb first = area.isEmpty() ? 0 : image.pixel(area.topLeft());
        bool varied = false;
        for (int y = area.top(); y <= area.bottom() && !varied; ++y)
            for (int x = area.left(); x <= area.right() && !varied; ++x)
                varied = image.pixel(x, y) != first;
        if (varied)
            ++count.drawn;
    }
    g_drawn[side] = count;
}

// Paints the shown widget into one reused image, as a window's backing store
// is: the frames measure the painting, not a fresh pixmap each time.
void paintWidget(benchmark::State& state, QWidget* widget, const char* side)
{
    QApplication::processEvents();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image);
    countDrawn(side, widget, image);
    for (auto _ : state) {
        widget->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void paintFrame(benchmark::State& state, bool native)
{
    s3DocWindow* frame = frameOf200(native);
    paintWidget(state, screenWidget(frame), native ? "native look" : "Qt look");
    delete frame;
    QApplication::processEvents();
}

void PaintFrame200Qt(benchmark::State& state)
{
    paintFrame(state, false);
}
BENCHMARK(PaintFrame200Qt)->Unit(benchmark::kMillisecond);

void PaintFrame200Native(benchmark::State& state)
{
    paintFrame(state, true);
}
BENCHMARK(PaintFrame200Native)->Unit(benchmark::kMillisecond);

void PaintFrame200PlainQt(benchmark::State& state)
{
    QWidget* frame = plainFrameOf200();
    paintWidget(state, frame, "plain Qt widgets");
    delete frame;
    QApplication::processEvents();
}
BENCHMARK(PaintFrame200PlainQt)->Unit(benchmark::kMillisecond);

void BuildFrame200(benchmark::State& state, bool native)
{
    for (auto _ : state) {
        s3DocWindow* frame = frameOf200(native);
        benchmark::DoNotOptimize(frame);
        delete frame;
        QApplication::processEvents();
    }
}

void BuildFrame200Qt(benchmark::State& state)
{
    BuildFrame200(state, false);
}
BENCHMARK(BuildFrame200Qt)->Unit(benchmark::kMillisecond);

void BuildFrame200Native(benchmark::State& state)
{
    BuildFrame200(state, true);
}
BENCHMARK(BuildFrame200Native)->Unit(benchmark::kMillisecond);

void BuildFrame200PlainQt(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget* frame = plainFrameOf200();
        benchmark::DoNotOptimize(frame);
        delete frame;
        QApplication::processEvents();
    }
}
BENCHMARK(BuildFrame200PlainQt)->Unit(benchmark::kMillisecond);

// The calls a controller makes most, on a shown label: through the widget
// interface of a joint widget in the Qt look, and straight on a QLabel.
void CallsThroughTheInterface(benchmark::State& state)
{
    QWidget top;
    auto* label = new s3Widget<s3StaticTextKind>(nullptr);
    label->setParent(&top);
    s3IWidget* w = label;
    w->show();
    top.show();
    int n = 0;
    for (auto _ : state) {
        w->setGeometry(QRect(n % 7, 2, 50, 20));
        benchmark::DoNotOptimize(w->geometry());
        benchmark::DoNotOptimize(w->isVisible());
        benchmark::DoNotOptimize(w->isEnabled());
        benchmark::DoNotOptimize(w->text());
        ++n;
    }
}
BENCHMARK(CallsThroughTheInterface);

void CallsOnQWidget(benchmark::State& state)
{
    QWidget top;
    auto* label = new QLabel(&top);
    label->show();
    top.show();
    int n = 0;
    for (auto _ : state) {
        label->setGeometry(QRect(n % 7, 2, 50, 20));
        benchmark::DoNotOptimize(label->geometry());
        benchmark::DoNotOptimize(label->isVisible());
        benchmark::DoNotOptimize(label->isEnabled());
        benchmark::DoNotOptimize(label->text());
        ++n;
    }
}
BENCHMARK(CallsOnQWidget);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        std::printf("\nnote: every ratio over the same frame made of plain Qt widgets\n");
        reporter.printPlainRatio("Frame of 200 widgets of mixed kinds built, native look (goal <= 1.5x)",
                                 "BuildFrame200Native", "BuildFrame200PlainQt");
        reporter.printPlainRatio("Frame of 200 widgets of mixed kinds built, Qt look", "BuildFrame200Qt",
                                 "BuildFrame200PlainQt");
        reporter.printPlainRatio("Frame of 200 widgets of mixed kinds painted, native look (goal <= 1.3x)",
                                 "PaintFrame200Native", "PaintFrame200PlainQt");
        reporter.printPlainRatio("Frame of 200 widgets of mixed kinds painted, Qt look", "PaintFrame200Qt",
                                 "PaintFrame200PlainQt");
        reporter.printPlainRatio("Interface calls through the joint template over QWidget calls", "CallsThroughTheInterface",
                                 "CallsOnQWidget");
        for (const auto& [side, counts] : g_drawn)
            std::printf("Frame of 200 widgets, %s: %d of the 167 controls found in the painted frame, %d of them drawn "
                        "(more than one colour in their place); %d of the 33 panes (empty containers) found\n",
                        side.c_str(), counts.found, counts.drawn, counts.panes);
    });
}
