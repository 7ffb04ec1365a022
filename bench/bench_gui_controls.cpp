// The basic controls' costs: building, showing and painting a frame of 300
// mixed controls (static texts, push buttons with and without type icons,
// check boxes, group lines, image panes, document and link buttons) in each
// look, beside the same frame of plain Qt widgets.
#include "frame/s3docwindow.h"
#include "gdi/s3clientimages.h"
#include "gdi/s3fusionstyle.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/image/s3bitmappanewin.h"
#include "widget/label/s3grouplinewin.h"
#include "widget/label/s3statictextwin.h"

#include <platform/qtwindow.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kControls = 300;
constexpr int kKinds = 7;

QRect cell(int i)
{
    return QRect((i % 8) * 125, (i / 8) * 28, 118, 24);
}

s3String caption(int i)
{
    return s3String("Feld %1").arg(i);
}

template <class Qt, class Native, class... Args>
s3IWidget* control(bool native, Args&&... args)
{
    if (native)
        return new Native(std::forward<Args>(args)...);
    return new Qt(std::forward<Args>(args)...);
}

s3DocWindow* controlsFrame(bool native)
{
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, native);
    frame->setFrameGeometry(QRect(0, 0, 1010, 1100));
    for (int i = 0; i < kControls; ++i) {
        const QRect r = cell(i);
        s3IWidget* w = nullptr;
        switch (i % kKinds) {
        case 0: w = control<s3StaticText, s3StaticTextWin>(native, frame, r, caption(i), nullptr); break;
        case 1: {
            auto* b = static_cast<s3PushButton*>(control<s3PushButton, s3PushButtonWin>(native, frame, r, caption(i), false, false));
            if (i % 2)
                b->setButtonType(s3PushButton::Date);
            w = b;
            break;
        }
        case 2: w = control<s3CheckBox, s3CheckBoxWin>(native, frame, r, caption(i), false, false); break;
        case 3: {
            auto* g = static_cast<s3GroupLine*>(control<s3GroupLine, s3GroupLineWin>(native, frame, r, false, -1));
            g->setText(caption(i));
            w = g;
            break;
        }
        case 4: {
            auto* p = static_cast<s3BitmapPane*>(control<s3BitmapPane, s3BitmapPaneWin>(native, frame, r, false, false));
            p->setImage("IDI_INFORMATION");
            w = p;
            break;
        }
        case 5: w = control<s3PushButtonDocument, s3PushButtonDocumentWin>(native, frame, r, caption(i), false, false, false); break;
        default: w = control<s3PushButtonLink, s3PushButtonLinkWin>(native, frame, r, caption(i), false, false); break;
        }
        w->show();
    }
    frame->show();
    return frame;
}

// The same frame of plain Qt widgets: labels, buttons with and without icons,
// check boxes, lines with a title, and labels with an icon.
QMainWindow* plainFrame()
{
    auto* frame = new QMainWindow;
    frame->setGeometry(QRect(0, 0, 1010, 1100));
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QPixmap info = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (int i = 0; i < kControls; ++i) {
        QWidget* w = nullptr;
        switch (i % kKinds) {
        case 0: w = new QLabel(caption(i), frame); break;
        case 1: {
            auto* b = new QPushButton(caption(i), frame);
            if (i % 2)
                b->setIcon(icon);
            w = b;
            break;
        }
        case 2: w = new QCheckBox(caption(i), frame); break;
        case 3: {
            auto* line = new QLabel(caption(i), frame);
            line->setFrameShape(QFrame::HLine);
            w = line;
            break;
        }
        case 4: {
            auto* l = new QLabel(frame);
            l->setPixmap(info);
            w = l;
            break;
        }
        default: {
            auto* b = new QPushButton(caption(i), frame);
            b->setIcon(icon);
            w = b;
            break;
        }
        }
        w->setGeometry(cell(i));
        w->show();
    }
    frame->show();
    return frame;
}

QWidget* screenWidget(s3DocWindow* frame)
{
    return frame->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())) : frame;
}

// One build, show and paint of the frame, into one reused image as a backing
// store; its deletion follows untimed. Each pass is a function of its own, so
// that a profiler can count the instructions of exactly that pass.
template <class Frame, class Shown>
Q_NEVER_INLINE Frame* showAndPaint(Frame* frame, Shown shown, QImage& image)
{
    QApplication::processEvents();
    shown(frame)->render(&image);
    benchmark::DoNotOptimize(image.constBits());
    return frame;
}

Q_NEVER_INLINE s3DocWindow* buildShowPaintControls(bool native, QImage& image)
{
    return showAndPaint(
        controlsFrame(native), [](s3DocWindow* f) { return screenWidget(f); }, image);
}

Q_NEVER_INLINE QMainWindow* buildShowPaintPlain(QImage& image)
{
    return showAndPaint(
        plainFrame(), [](QMainWindow* f) { return static_cast<QWidget*>(f); }, image);
}

template <class Pass>
void buildAndShow(benchmark::State& state, Pass pass)
{
    QImage image(1010, 1100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto* frame = pass(image);
        state.PauseTiming();
        delete frame;
        // What the event loop would do next: widgets deleted later go now,
        // so that no run pays for the widgets of the ones before it.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BuildShowFrame300Plain(benchmark::State& state)
{
    buildAndShow(state, [](QImage& image) { return buildShowPaintPlain(image); });
}
BENCHMARK(BuildShowFrame300Plain)->Unit(benchmark::kMillisecond);

void BuildShowFrame300Qt(benchmark::State& state)
{
    buildAndShow(state, [](QImage& image) { return buildShowPaintControls(false, image); });
}
BENCHMARK(BuildShowFrame300Qt)->Unit(benchmark::kMillisecond);

void BuildShowFrame300Native(benchmark::State& state)
{
    buildAndShow(state, [](QImage& image) { return buildShowPaintControls(true, image); });
}
BENCHMARK(BuildShowFrame300Native)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(
        argc, argv,
        [] {
            QApplication::setStyle(new s3FusionStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
            s3String error;
            s3InitClientImages(error);
            return 0;
        },
        [](const RatioReporter& reporter) {
            reporter.printRatio("Frame of 300 basic controls built, shown and painted, Qt look", "BuildShowFrame300Qt",
                                "BuildShowFrame300Plain");
            reporter.printRatio("Frame of 300 basic controls built, shown and painted, native look", "BuildShowFrame300Native",
                                "BuildShowFrame300Plain");
        });
}
