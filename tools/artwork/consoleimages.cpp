// The pictures the test console's image commands show (its "icons-test/"
// folder): one drawing in every format and depth they name, and the broken
// and misnamed files among them.
#include "consoleimages.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtEndian>

#include <cstdio>

namespace {

// Draws one small technical picture in memory, encodes it in several formats and writes the
// results as files into a folder. Qt's writers supply the encodings they can produce; the bilevel
// TIFF, the 32-bit bitmap and the Photoshop file are put together byte by byte, each through put()
// in the byte order its format needs. writeConsoleImages() builds all byte arrays first and only
// then writes them, stopping at the first failure.
const int kWidth = 240;
const int kHeight = 160;

// A bracket with a bore, dimension lines and a title: a clerk's construction drawing.
QImage drawing()
{
    // Drawing text needs a living QGuiApplication, which main() creates before it asks for these
    // pictures.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs to the far corner of the whole picture, but only the top 24 rows are
    // filled, so the band never reaches the dark end: at its lower right corner it is about 74% of
    // the way.
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(27, 186, 164));
    sky.setColorAt(1, QColor(42, 53, 57));
    p.fillRect(QRect(0, 0, kWidth, 24), sky);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, kWidth - 16, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Winkel 40 x 60"));
    p.setPen(QPen(QColor(42, 53, 57), 2));
    p.setBrush(QColor(230, 236, 238));
    p.drawPolygon(QPolygon({QPoint(40, 40), QPoint(100, 40), QPoint(100, 100), QPoint(200, 100), QPoint(200, 140),
                            QPoint(40, 140)}));
    // The bore is a white disc painted over the filled bracket, so it has to come after the
    // polygon.
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(70, 70), 12, 12);
    p.setPen(QPen(QColor(200, 40, 40), 1, Qt::DashDotLine));
    p.drawLine(50, 70, 90, 70);
    p.drawLine(70, 50, 70, 90);
    p.setPen(QPen(QColor(42, 53, 57), 1));
    p.drawLine(40, 150, 200, 150);
    p.drawLine(220, 40, 220, 140);
    return image;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An existing file is truncated, and a short write counts as a failure just like a failed
    // open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray encoded(const QImage& image, const char* format)
{
    // If Qt has no writer for the format, the array stays empty, and the size check in
    // writeConsoleImages() reports it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// T fixes how many bytes are appended, so callers name it: put<quint16> of 42, little-endian,
// gives 2A 00, while a bare 42 would be an int and give four bytes.
template <typename T>
void put(QByteArray& out, T value, bool bigEndian)
{
    T v = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// An uncompressed bilevel TIFF (baseline, white is zero), as scanners write drawings.
QByteArray monochromeTiff(const QImage& image)
{
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // Rows are padded to whole bytes: 240 pixels take 30 bytes, 241 would take 31.
    const int rowBytes = (mono.width() + 7) / 8;
    QByteArray pixels;
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < rowBytes; ++x) {
            uchar byte = 0;
            // The leftmost pixel goes into the highest bit. Dark pixels set their bit, because
            // white is zero here, and unused bits at the end of a row stay white.
            for (int bit = 0; bit < 8 && x * 8 + bit < mono.width(); ++bit)
                if (qGray(mono.pixel(x * 8 + bit, y)) < 128)
                    byte |= uchar(0x80 >> bit);
            pixels.append(char(byte));
        }
    struct Entry
    {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint32 dataOffset = 8;
    // The directory follows the pixels: 30 bytes by 160 rows are 4800, so it starts at 4808.
    const quint32 ifdOffset = dataOffset + quint32(pixels.size());
    // TIFF wants the entries in ascending tag order. The picture is a single strip, so its offset
    // and length fit into the entries themselves.
    const Entry entries[] = {
        {256, 4, 1, quint32(mono.width())},
        {257, 4, 1, quint32(mono.height())},
        {258, 3, 1, 1},
        {259, 3, 1, 1},
        {262, 3, 1, 0},
        {273, 4, 1, dataOffset},
        {277, 3, 1, 1},
        {278, 4, 1, quint32(mono.height())},
        {279, 4, 1, quint32(pixels.size())},
    };
    QByteArray out("II");
    put<quint16>(out, 42, false);
    put<quint32>(out, ifdOffset, false);
    out += pixels;
    put<quint16>(out, quint16(sizeof entries / sizeof *entries), false);
    for (const Entry& e : entries) {
        put<quint16>(out, e.tag, false);
        put<quint16>(out, e.type, false);
        put<quint32>(out, e.count, false);
        // A short value stands left-justified in its four bytes.
        if (e.type == 3) {
            put<quint16>(out, quint16(e.value), false);
            put<quint16>(out, 0, false);
        } else {
            put<quint32>(out, e.value, false);
        }
    }
    // A zero offset to the next directory ends the file's list of pages.
    put<quint32>(out, 0, false);
    return out;
}

// A 32-bit bitmap (BI_RGB, bottom-up, the fourth byte unused): Qt writes 24 bits.
QByteArray bitmap32(const QImage& image)
{
    // Four bytes per pixel keep each row a multiple of four, as BMP requires, without padding: 240
    // x 160 x 4 = 153600 bytes, and 153654 with both headers.
    const quint32 pixels = quint32(image.width() * image.height() * 4);
    QByteArray out("BM");
    put<quint32>(out, 14 + 40 + pixels, false);
    put<quint32>(out, 0, false);
    put<quint32>(out, 14 + 40, false);
    put<quint32>(out, 40, false);
    put<qint32>(out, image.width(), false);
    put<qint32>(out, image.height(), false);
    put<quint16>(out, 1, false);
    put<quint16>(out, 32, false);
    put<quint32>(out, 0, false); // BI_RGB
    put<quint32>(out, pixels, false);
    put<qint32>(out, 3937, false);
    put<qint32>(out, 3937, false);
    put<quint32>(out, 0, false);
    put<quint32>(out, 0, false);
    // The positive height in the header means the last row comes first; within a pixel the order
    // is blue, green, red.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            out.append(char(qBlue(rgb))).append(char(qGreen(rgb))).append(char(qRed(rgb))).append('\0');
        }
    return out;
}

// A flat Photoshop file (RGB, 8 bits, raw planes): valid, but no format Qt reads.
QByteArray photoshop(const QImage& image)
{
    QByteArray out("8BPS");
    put<quint16>(out, 1, true);
    out.append(6, '\0');
    put<quint16>(out, 3, true);
    put<quint32>(out, quint32(image.height()), true);
    put<quint32>(out, quint32(image.width()), true);
    put<quint16>(out, 8, true);
    put<quint16>(out, 3, true);
    put<quint32>(out, 0, true); // colour mode data
    put<quint32>(out, 0, true); // image resources
    put<quint32>(out, 0, true); // layers and masks
    put<quint16>(out, 0, true); // raw
    // The planes follow one another, all red, then all green, then all blue, 38400 bytes each,
    // unlike the interleaved pixels of the bitmap.
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                out.append(char(channel == 0 ? qRed(rgb) : channel == 1 ? qGreen(rgb)
                                                                        : qBlue(rgb)));
            }
    return out;
}

} // namespace

int writeConsoleImages(const QDir& out)
{
    const QImage image = drawing();
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QByteArray png = encoded(image, "PNG");
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"test.jpg", encoded(rgb32, "JPG")},
        {"test.png", png},
        {"test-256.png", encoded(indexed, "PNG")},
        {"test.bmp", bitmap32(rgb32)},
        {"test-256.bmp", encoded(indexed, "BMP")},
        {"zeichnung_monochrome.tiff", monochromeTiff(image)},
        {"test.psd", photoshop(rgb32)},
        {"test-xpm.bmp", encoded(indexed, "XPM")},
        {"test-jpg.avi", encoded(rgb32, "JPG")},
        // The header and the first part of the data: a file cut off in transfer.
        {"test-kaputt.png", png.left(png.size() / 3)},
    };
    for (const auto& f : files) {
        const QString path = out.filePath(QString::fromLatin1(f.name));
        // The smallest size catches encodings that came out empty. The folder must already exist,
        // since nothing here creates it, and files written before a failure stay there.
        if (f.bytes.size() < 16 || !writeBytes(path, f.bytes)) {
            std::fprintf(stderr, "vozuartwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
