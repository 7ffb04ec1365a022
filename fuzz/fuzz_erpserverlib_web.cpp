// What a browser sends to the stand-in server's web pages: a request head is
// read or refused with a reason, never beyond its bytes, and a file it names
// is inside the served folder or none.
#include "erpweb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
const QString& folder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QDir(dir.path()).mkpath(QStringLiteral("files"));
        QFile page(QDir(dir.path()).filePath(QStringLiteral("start.html")));
        QFile file(QDir(dir.path()).filePath(QStringLiteral("files/a.csv")));
        return page.open(QIODevice::WriteOnly) && file.open(QIODevice::WriteOnly);
    }();
    static const QString path = made ? QDir(dir.path()).canonicalPath() : QString();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    erpHttpRequest request;
    bool complete = false;
    QString error;
    const bool ok = erpParseHttpRequest(bytes, request, complete, &error, 4096);
    if (!ok && error.isEmpty())
        std::abort();
    if (ok && complete) {
        if (!request.target.startsWith('/') || request.method.isEmpty() || !request.version.startsWith("HTTP/1."))
            std::abort();
        for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
            if (it.key() != it.key().toLower())
                std::abort();
        const QString path = erpWebFilePath(folder(), request.target);
        if (!path.isEmpty() && !path.startsWith(folder() + QLatin1Char('/')))
            std::abort();
    }
    return 0;
}
