#pragma once

// What the tests of the free-text HTML editor page share: the page served
// from a temporary folder (its own files copied, the editor's installed
// package linked: it is large and never changes under a test) and a script's
// answer waited for.
#include "buildpaths.h"
#include "../../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <QWebEnginePage>

inline QString pageFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const QDir built(buildPath(WINVYX_HTMLEDITOR_DIR));
        for (const char* file : {"editor.html", "editor.js"})
            if (!QFile::copy(built.filePath(QLatin1String(file)), QDir(dir.path()).filePath(QLatin1String(file))))
                return false;
        return QFile::link(built.filePath(QStringLiteral("node_modules")), QDir(dir.path()).filePath(QStringLiteral("node_modules")));
    }();
    return made ? dir.path() : QString();
}

inline QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant answer;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        answer = v;
        done = true;
    });
    waitFor([&] { return done; });
    return answer;
}
