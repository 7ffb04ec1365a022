// The icon web font's JSON description as any file may hold it: it is read,
// every entry it yields must be usable, and every icon paints in the size
// asked for, or not at all; a malformed one gives no icons.
#include "gdi/s3clientimages.h"
#include "gdi/s3webfontreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include "fuzzjsonleaks.h"
#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

// Each input becomes description.json in the temporary directory and is read from there twice:
// once into a table whose entries are checked, once by a reader that stays alive between runs and
// whose icons are then painted. The application, the client images and that reader are set up on
// the first call only, since a process may hold just one QGuiApplication. A broken expectation
// aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    static s3WebFontReader* reader = nullptr;
    if (!reader) {
        // Qt picks its platform plugin while QGuiApplication is constructed, so this must come
        // first; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "fuzz_gui_webfont";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        s3String error;
        s3InitClientImages(error);
        reader = new s3WebFontReader;
        if (!reader->setFont(s3String()))
            std::abort();
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    bool wellFormed = false;
    {
        QtJsonErrorLeaksIgnored ignored;
        QJsonParseError error{};
        QJsonDocument::fromJson(bytes, &error);
        wellFormed = error.error == QJsonParseError::NoError;
    }
    const QString file = dir->filePath(QStringLiteral("description.json"));
    {
        // The block closes the file, which flushes the buffered bytes before the file is read by
        // name.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(bytes);
    }
    // Held in an optional so that it spans both readings of the file and ends before the painting,
    // where leaks count again.
    std::optional<QtJsonErrorLeaksIgnored> reading(std::in_place);
    const s3WebFontIconTable table = s3WebFontIconsDescriptionReader(file).read();
    // Checked one way only: well-formed JSON may also give an empty table.
    if (!wellFormed && !table.isEmpty())
        std::abort();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty())
            std::abort();
        for (const auto& variant : it.value()) {
            if (variant.first.width() <= 0 || variant.first.height() <= 0 || variant.first.width() > 1024 || variant.first.height() > 1024)
                std::abort();
            for (const s3WebFontGlyph& glyph : variant.second)
                if (glyph.code == 0 || glyph.fontSize <= 0 || glyph.fontSize > 1024)
                    std::abort();
        }
    }
    reader->setDescription(file);
    reading.reset();
    int painted = 0;
    // At most 8 icons in two sizes each, so 16 pixmaps, keep a run short.
    for (auto it = reader->icons().cbegin(); it != reader->icons().cend() && painted < 8; ++it, ++painted)
        for (const QSize requested : {QSize(16, 16), it.value().first().first}) {
            const s3Pixmap p = s3WebFontIconPixmap(reader, it.key(), Qt::red, requested);
            if (!p.isNull() && p.size() != requested)
                std::abort();
        }
    return 0;
}
