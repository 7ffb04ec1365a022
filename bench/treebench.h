#pragma once

// What the tree benchmarks share: each variant fills once untimed before its
// timed runs, set-up and tear-down stay out of the time, a window and a tree
// of either look, and a process that keeps freed memory for the next fill
// (fresh pages cost far more on a virtual machine than the code does).
#include "runtimefolder.h"

#include "frame/s3docwindow.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace treebench {

// The body gets the state to pause around what it does not time; null in the
// untimed first run.
template <class Body>
void measure(benchmark::State& state, Body body)
{
    body(nullptr);
    for (auto _ : state)
        body(&state);
}

inline void pause(benchmark::State* state)
{
    if (state)
        state->PauseTiming();
}

inline void resume(benchmark::State* state)
{
    if (state)
        state->ResumeTiming();
}

// A document window of the look with its frame at the geometry, not shown.
inline s3DocWindow* makeFrame(bool native, const QRect& geometry)
{
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, native);
    frame->setFrameGeometry(geometry);
    return frame;
}

// An empty tree of the look in the window.
inline s3Tree* makeTree(s3DocWindow* frame, const QRect& geometry, bool native)
{
    if (native)
        return new s3TreeWin(frame, geometry, true);
    return new s3TreeQt(frame, geometry);
}

// Before the application object: offscreen unless a platform is asked for,
// and freed memory stays with the program.
inline void prepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOwnRuntimeFolder();
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

} // namespace treebench
