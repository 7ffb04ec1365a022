// Cost of a message through a subclass chain, of moving a child window, and
// of painting a frame with 200 controls on the stand-in beside the same frame
// of plain Qt widgets, with and without borders. Each frame is painted into
// one reused image after a warm-up, so neither allocation nor the order of the
// runs enters the times; the closing note gives each native frame's time over
// its Qt anchor.
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>

namespace {

// Slot N holds the procedure that link<N> passes its messages on to.
WNDPROC g_prev[3];

// A window procedure gets no context pointer of its own, so each link is a separate instance with
// its own address and its own slot in g_prev.
template <int N>
LRESULT link(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // What SetWindowLongPtrW returned may be a handle rather than a plain address, so it has to be
    // called through CallWindowProcW.
    return CallWindowProcW(g_prev[N], h, m, w, l);
}

LRESULT baseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The reply depends on the parameter, so the sender gets a value that only a message which
    // reached the end of the chain can have.
    return m == WM_USER ? LRESULT(w + 1) : DefWindowProcW(h, m, w, l);
}

void SendThroughSubclassChain(benchmark::State& state)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = baseProc;
    wc.lpszClassName = L"BenchChain";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"BenchChain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Each call returns the procedure it replaces, so the order builds the chain: a message enters
    // link<2>, then passes link<1> and link<0>, and ends in baseProc.
    g_prev[0] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<0>)));
    g_prev[1] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<1>)));
    g_prev[2] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<2>)));
    // Each reply is the next parameter, so n rises by one per message and every send depends on
    // the one before.
    WPARAM n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = WPARAM(SendMessageW(w, WM_USER, n, 0)));
    DestroyWindow(w);
}
BENCHMARK(SendThroughSubclassChain);

// One move and size of a child three levels down a shown frame: the messages
// Windows sends for it (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
// WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE), against QWidget::setGeometry.
void MoveChildWindow(benchmark::State& state)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BenchPlain";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, L"BenchPlain", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND mid = CreateWindowExW(0, L"BenchPlain", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 300, 200, top, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, mid, nullptr, nullptr, nullptr);
    bool wide = false;
    for (auto _ : state) {
        // Alternates between 100 wide at x 10 and 120 wide at x 12, so that each call changes both
        // position and size. Repeating one rectangle would leave nothing to do.
        wide = !wide;
        SetWindowPos(child, nullptr, wide ? 12 : 10, 10, wide ? 120 : 100, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Destroying the top window destroys mid and child with it.
    DestroyWindow(top);
    QApplication::processEvents();
}
BENCHMARK(MoveChildWindow);

void MoveChildWidget(benchmark::State& state)
{
    QWidget top;
    top.resize(400, 300);
    // The widgets live on the stack, each declared after its parent. They are destroyed in
    // reverse, so each child leaves its parent before the parent goes and is not deleted twice.
    QFrame mid(&top);
    // The counterpart of WS_BORDER on the middle native window.
    mid.setFrameStyle(QFrame::Box | QFrame::Plain);
    mid.setGeometry(5, 5, 300, 200);
    QLineEdit child(&mid);
    top.show();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        child.setGeometry(wide ? 12 : 10, 10, wide ? 120 : 100, 20);
    }
}
BENCHMARK(MoveChildWidget);

constexpr int kControls = 200;
constexpr QSize kFrameSize(1000, 800);

QRect controlRect(int i)
{
    // Eight controls a row, 120 apart across and 30 down: control 9 sits at (124, 34). The last,
    // 199, starts at (844, 724) and ends inside the 1000 by 800 frame.
    return QRect((i % 8) * 120 + 4, (i / 8) * 30 + 4, 110, 24);
}

// Paints the frame into one image again and again: the time is the painting.
void paintFrame(benchmark::State& state, QWidget* frame)
{
    QImage image(kFrameSize, QImage::Format_ARGB32_Premultiplied);
    // Handles the events left from creating and showing the frame, so that they do not fall into
    // the timed loop.
    QApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        frame->render(&image);
    for (auto _ : state) {
        frame->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

void PaintNativeFrame(benchmark::State& state, bool borders)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = L"BenchFrame";
    // A class background may be a system colour index plus one instead of a brush handle; the one
    // keeps index 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, L"BenchFrame", L"", WS_POPUP | WS_VISIBLE | (borders ? WS_BORDER : 0), 0, 0,
                                 kFrameSize.width(), kFrameSize.height(), nullptr, nullptr, nullptr, nullptr);
    const wchar_t* classes[] = {L"Static", L"Edit", L"Button"};
    // The kinds take turns by i % 3: 67 texts, 67 entry fields and 66 buttons. PaintQtFrame must
    // keep the same turns for the two frames to compare.
    for (int i = 0; i < kControls; ++i) {
        const QRect r = controlRect(i);
        const bool edit = i % 3 == 1;
        // With borders only the entry fields get an edge of their own; the frame has its WS_BORDER
        // from above.
        CreateWindowExW(edit && borders ? WS_EX_CLIENTEDGE : 0, classes[i % 3], L"Feld", WS_CHILD | WS_VISIBLE, r.x(),
                        r.y(), r.width(), r.height(), frame, nullptr, nullptr, nullptr);
    }
    // The widget behind the native window goes through the same paintFrame as the Qt frame, so
    // both are timed alike.
    paintFrame(state, QWidgetFromWindow(frame));
    DestroyWindow(frame);
    QApplication::processEvents();
}

void PaintQtFrame(benchmark::State& state, bool borders)
{
    QFrame frame;
    frame.resize(kFrameSize);
    if (borders)
        frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    for (int i = 0; i < kControls; ++i) {
        QWidget* w;
        if (i % 3 == 0) {
            w = new QLabel(QStringLiteral("Feld"), &frame);
        } else if (i % 3 == 1) {
            auto* edit = new QLineEdit(QStringLiteral("Feld"), &frame);
            // A QLineEdit draws a frame by default, so it has to be switched off for the run
            // without borders.
            edit->setFrame(borders);
            w = edit;
        } else {
            w = new QPushButton(QStringLiteral("Feld"), &frame);
        }
        // The frame owns the controls, which are deleted with it when the function returns.
        w->setGeometry(controlRect(i));
    }
    frame.show();
    paintFrame(state, &frame);
}

void PaintNativeFrame200(benchmark::State& state)
{
    PaintNativeFrame(state, false);
}
void PaintQtFrame200(benchmark::State& state)
{
    PaintQtFrame(state, false);
}
void PaintNativeFrame200Borders(benchmark::State& state)
{
    PaintNativeFrame(state, true);
}
void PaintQtFrame200Borders(benchmark::State& state)
{
    PaintQtFrame(state, true);
}
BENCHMARK(PaintNativeFrame200)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintQtFrame200)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintNativeFrame200Borders)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintQtFrame200Borders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The runs are looked up by name, so these strings must match the registered functions. Each
    // pair names the native run first and its Qt anchor second.
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("Child window moved and sized, over a Qt widget", "MoveChildWindow", "MoveChildWidget");
        reporter.printRatio("Frame of 200 controls without borders", "PaintNativeFrame200", "PaintQtFrame200");
        reporter.printRatio("Frame of 200 controls with borders", "PaintNativeFrame200Borders", "PaintQtFrame200Borders");
    });
}
