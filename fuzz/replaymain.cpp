// Replays every file of the folders or files given on the command line through
// the entry point of the fuzz target named first: the fuzz targets as
// regression tests without libFuzzer.
#include "fuzztargets.h"
#ifdef WINVYX_RUN_TEMP_FOLDER
#include "runtempfolder.h"
#endif

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

static int (*entry)(const uint8_t* data, size_t size) = nullptr;

static int replay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return 0;
}

int main(int argc, char** argv)
{
#ifdef WINVYX_RUN_TEMP_FOLDER
    // As a test, the replay keeps what its targets make in a folder of its own.
    RunTempFolder runTemp(argv[0]);
#endif
    for (const FuzzTarget* t = kFuzzTargets; argc > 1 && t->name != nullptr; ++t)
        if (std::strcmp(t->name, argv[1]) == 0)
            entry = t->entry;
    if (entry == nullptr) {
        std::fprintf(stderr, "usage: %s <target> <files or folders>; targets:\n", argv[0]);
        for (const FuzzTarget* t = kFuzzTargets; t->name != nullptr; ++t)
            std::fprintf(stderr, "  %s\n", t->name);
        return 2;
    }
    int failures = 0;
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                failures += replay(it.next());
                ++count;
            }
        } else {
            failures += replay(arg);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return failures ? 1 : 0;
}
