#pragma once

// The main of a widget benchmark: an offscreen application, the registered
// runs through a RatioReporter, then the program's own ratio lines.
#include "ratioreporter.h"
#include "runtimefolder.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// `prepare` runs once the application exists and may end the program with a
// non-zero code; `report` prints the ratios from the finished runs.
template <typename Prepare, typename Report>
int runGuiBenchmarks(int argc, char** argv, Prepare prepare, Report report)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOwnRuntimeFolder();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (int code = prepare())
        return code;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    return 0;
}

template <typename Report>
int runGuiBenchmarks(int argc, char** argv, Report report)
{
    return runGuiBenchmarks(
        argc, argv, [] { return 0; }, report);
}
