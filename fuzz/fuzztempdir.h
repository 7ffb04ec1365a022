#pragma once

// The folder a fuzz target writes its files into: one per process, made on
// first use and removed with everything in it when the process ends, so that
// neither a fuzzing run nor a replay leaves folders behind.
#include <QTemporaryDir>

inline QTemporaryDir& fuzzTempDir()
{
    static QTemporaryDir dir;
    return dir;
}
