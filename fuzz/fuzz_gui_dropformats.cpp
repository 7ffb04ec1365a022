// How the drag-and-drop test window shows one format of a drag, over
// arbitrary bytes: the first byte picks the format. A format without a
// readable text shows at most 32 bytes, three characters each.
#include "testaus/s3testdragdrop.h"
#include "widget/dragdrop/s3dragcontent.h"

#include <QByteArray>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QString formats[] = {QStringLiteral("text/plain"), QStringLiteral("text/html"),
                               QStringLiteral("text/uri-list"), s3VozuGUIDragDropData::formatName(),
                               QStringLiteral("application/x-raw")};
    const QString format = formats[data[0] % 5];
    QMimeData mime;
    mime.setData(format, bytes);
    const QString shown = s3TestDropFormatContent(&mime, format);
    if (format == formats[4] && shown.size() != qMin(bytes.size(), 32) * 3)
        std::abort();
    if (format == formats[2] && mime.urls().size() > 32 && shown.count(QLatin1Char(' ')) < 32)
        std::abort();
    return 0;
}
