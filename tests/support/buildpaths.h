#pragma once

// Where tests, benchmarks and fuzz targets find the build and the source folder:
// at run time, from the running program's own place. A compile command that named
// them would name this checkout, and no other checkout could take the object from
// the compiler cache. Programs and folders of the build come as paths relative to
// the build folder (winvyx_build_path in cmake/WinvyxHelpers.cmake).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace buildpaths {

// The file CMake writes into the build folder at configure time; it holds the source folder.
inline QString markerName()
{
    return QStringLiteral("winvyx_source_dir.txt");
}

// The build folder: the nearest folder above the running program that holds the marker.
inline const QString& buildDir()
{
    static const QString dir = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        QDir folder = QFileInfo(program).absoluteDir();
        do {
            if (folder.exists(markerName()))
                return folder.absolutePath();
        } while (folder.cdUp());
        std::fprintf(stderr, "%s: no %s in a folder above it: run the program where the build put it\n",
                     qPrintable(program), qPrintable(markerName()));
        std::abort();
    }();
    return dir;
}

// The source folder the build folder was configured from.
inline const QString& sourceDir()
{
    static const QString dir = [] {
        QFile marker(buildDir() + QLatin1Char('/') + markerName());
        if (!marker.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(marker.fileName()));
            std::abort();
        }
        return QString::fromUtf8(marker.readAll()).trimmed();
    }();
    return dir;
}

// A path below the build folder, such as "app" or a program's definition from winvyx_build_path.
inline QString buildPath(const QString& relative)
{
    return buildDir() + QLatin1Char('/') + relative;
}

// A path below the source folder, such as "data/demo/server.ini".
inline QString sourcePath(const QString& relative)
{
    return sourceDir() + QLatin1Char('/') + relative;
}

} // namespace buildpaths

using buildpaths::buildPath;
using buildpaths::sourcePath;
