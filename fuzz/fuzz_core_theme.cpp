// A theme file as anyone may have edited it: every group is loaded as a theme
// and every id read back. Colour values, references between keys and numbers
// must give a colour or "not themed", never a hang; gradients keep their
// positions within 0 to 100 and in order.
#include <core/s3settings.h>
#include <core/s3themeconfig.h>

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

namespace {
void checkGradient(const s3ColorGradient& g)
{
    int last = 0;
    for (int i = 0; i < g.count(); ++i) {
        const int position = g.positionAt(i);
        if (!g.colorAt(i).isValid() || g.colorAt(i).alpha() != 255 || position < last || position > 100)
            std::abort();
        last = position;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    static s3ThemeConfig* theme = new s3ThemeConfig;
    const QString name = dir->filePath(QStringLiteral("theme.ini"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    s3Settings settings(name, 0, QString());
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        theme->load(settings);
        for (int id = -1; id <= 80; ++id) {
            const QColor color = theme->color(id);
            if (color.isValid() && color.alpha() != 255)
                std::abort();
            checkGradient(theme->colorGradient(id));
            theme->number(id);
            theme->string(id);
        }
    }
    return 0;
}
