#pragma once

// The runtime folder of a widget benchmark. Without XDG_RUNTIME_DIR Qt makes
// /tmp/runtime-<user>, and the command overview leaves its command pipe's
// folder in the runtime folder: both go into a private folder of the run's
// own instead, removed when the program ends.
#include <QFile>
#include <QTemporaryDir>

inline void useOwnRuntimeFolder()
{
    static QTemporaryDir runtime;
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}
