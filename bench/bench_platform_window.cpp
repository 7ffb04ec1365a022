// Cost of a message through a subclass chain, and of painting a frame with
// 200 controls on the stand-in beside the same frame of plain Qt widgets.
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

WNDPROC g_prev[3];

template <int N>
LRESULT link(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return CallWindowProcW(g_prev[N], h, m, w, l);
}

LRESULT baseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return m == WM_USER ? LRESULT(w + 1) : DefWindowProcW(h, m, w, l);
}

void SendThroughSubclassChain(benchmark::State& state)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = baseProc;
    wc.lpszClassName = L"BenchChain";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"BenchChain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_prev[0] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<0>)));
    g_prev[1] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<1>)));
    g_prev[2] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link<2>)));
    WPARAM n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = WPARAM(SendMessageW(w, WM_USER, n, 0)));
    DestroyWindow(w);
}
BENCHMARK(SendThroughSubclassChain);

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

void PaintNativeFrame200(benchmark::State& state)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = L"BenchFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, L"BenchFrame", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 800, nullptr, nullptr, nullptr, nullptr);
    const wchar_t* classes[] = {L"Static", L"Edit", L"Button"};
    for (int i = 0; i < 200; ++i)
        CreateWindowExW(0, classes[i % 3], L"Feld", WS_CHILD | WS_VISIBLE | (i % 3 == 1 ? WS_BORDER : 0), (i % 8) * 120,
                        (i / 8) * 30, 110, 24, frame, nullptr, nullptr, nullptr);
    QWidget* widget = QWidgetFromWindow(frame);
    QApplication::processEvents();
    widget->grab();
    for (auto _ : state)
        benchmark::DoNotOptimize(widget->grab());
    DestroyWindow(frame);
    QApplication::processEvents();
}
BENCHMARK(PaintNativeFrame200)->Unit(benchmark::kMillisecond);

void PaintQtFrame200(benchmark::State& state)
{
    QWidget frame;
    frame.resize(1000, 800);
    for (int i = 0; i < 200; ++i) {
        QWidget* w = i % 3 == 0 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Feld"), &frame))
                     : i % 3 == 1 ? static_cast<QWidget*>(new QLineEdit(QStringLiteral("Feld"), &frame))
                                  : static_cast<QWidget*>(new QPushButton(QStringLiteral("Feld"), &frame));
        w->setGeometry((i % 8) * 120, (i / 8) * 30, 110, 24);
    }
    frame.show();
    QApplication::processEvents();
    frame.grab();
    for (auto _ : state)
        benchmark::DoNotOptimize(frame.grab());
}
BENCHMARK(PaintQtFrame200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
