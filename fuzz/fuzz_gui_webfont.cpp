// The icon web font's JSON description as any file may hold it: it is read,
// every entry it yields must be usable, and every icon paints in the size
// asked for, or not at all; a malformed one gives no icons.
#include "gdi/s3clientimages.h"
#include "gdi/s3webfontreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define WEBFONT_FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEBFONT_FUZZ_LSAN 1
#endif
#endif
#if defined(WEBFONT_FUZZ_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// Qt 5.15's JSON parser loses containers: those it had begun when it meets an
// error inside a nested document, and the first array or object of a key given
// twice. No caller can avoid that leak within QtCore: while a description is
// read the leak checker looks away; the painting after it is checked.
struct QtJsonErrorLeaksIgnored
{
#if defined(WEBFONT_FUZZ_LSAN)
    QtJsonErrorLeaksIgnored() { __lsan_disable(); }
    ~QtJsonErrorLeaksIgnored() { __lsan_enable(); }
#else
    QtJsonErrorLeaksIgnored() {}
    ~QtJsonErrorLeaksIgnored() {}
#endif
    QtJsonErrorLeaksIgnored(const QtJsonErrorLeaksIgnored&) = delete;
    QtJsonErrorLeaksIgnored& operator=(const QtJsonErrorLeaksIgnored&) = delete;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    static s3WebFontReader* reader = nullptr;
    if (!reader) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(bytes);
    }
    std::optional<QtJsonErrorLeaksIgnored> reading(std::in_place);
    const s3WebFontIconTable table = s3WebFontIconsDescriptionReader(file).read();
    if (!wellFormed && !table.isEmpty())
        std::abort();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty())
            std::abort();
        for (const auto& variant : it.value()) {
            if (variant.first.width() <= 0 || variant.first.height() <= 0 || variant.first.width() > 1024
                || variant.first.height() > 1024)
                std::abort();
            for (const s3WebFontGlyph& glyph : variant.second)
                if (glyph.code == 0 || glyph.fontSize <= 0 || glyph.fontSize > 1024)
                    std::abort();
        }
    }
    reader->setDescription(file);
    reading.reset();
    int painted = 0;
    for (auto it = reader->icons().cbegin(); it != reader->icons().cend() && painted < 8; ++it, ++painted)
        for (const QSize requested : {QSize(16, 16), it.value().first().first}) {
            const s3Pixmap p = s3WebFontIconPixmap(reader, it.key(), Qt::red, requested);
            if (!p.isNull() && p.size() != requested)
                std::abort();
        }
    return 0;
}
