// Paints the images of the resource library from the icon web font.
//
// vozuartwork <output folder>
// vozuartwork --console-images <folder>   (the test console's "icons-test/" pictures)
//
// Reads <out>/paint.tsv and <out>/webfont/webfont/vozu-UI-icon-font.ttf (both
// written by resources/artwork/makeartwork.py), paints every listed PNG below
// <out> and writes <out>/vozubitmaps.qrc naming every file of the library.
// A line of the list is: path, width, height, then either glyph layers
// "code,colour,fontSize,x,y[,halo]" separated by ';', or "@kind" and the
// kind's arguments for the few pictures that are not glyphs alone.
#include "consoleimages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString g_family;
const QColor kBrandBlack(42, 53, 57);
const QColor kBrandGreen(27, 186, 164);

QFont glyphFont(int pixelSize)
{
    QFont f(g_family);
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferQuality);
    return f;
}

// One glyph centred in its square cell, as the client's web-font painter
// places glyphs; a halo first clears a white rim around it.
void drawGlyph(QPainter& p, uint code, const QColor& color, int size, int x, int y, bool halo)
{
    const QString text = QString::fromUcs4(&code, 1);
    const QRect cell(x, y, size, size);
    p.setFont(glyphFont(size));
    if (halo) {
        QPainterPath path;
        const QFontMetrics fm(p.font());
        const QRect br = fm.boundingRect(cell, Qt::AlignCenter, text);
        path.addText(br.left(), br.top() + fm.ascent(), p.font(), text);
        p.save();
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.restore();
    }
    p.setPen(color);
    p.drawText(cell, Qt::AlignCenter, text);
}

void drawLayers(QPainter& p, const QString& layers)
{
    for (const QString& layer : layers.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = layer.split(',');
        if (f.size() < 5)
            continue;
        drawGlyph(p, f[0].toUInt(), QColor(f[1]), f[2].toInt(), f[3].toInt(), f[4].toInt(), f.size() > 5 && f[5] == "halo");
    }
}

void drawWordmark(QPainter& p, const QRect& r, const QColor& color, uint cube)
{
    const int h = r.height();
    drawGlyph(p, cube, color == Qt::white ? color : kBrandGreen, h * 3 / 4, r.left() + h / 8, r.top() + h / 8, false);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(h * 2 / 3);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(r.left() + h, r.top(), r.width() - h, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("vozu"));
    const int w = QFontMetrics(f).horizontalAdvance(QStringLiteral("vozu "));
    QFont small = f;
    small.setBold(false);
    small.setPixelSize(h / 3);
    p.setFont(small);
    p.setPen(color == Qt::white ? color : kBrandGreen);
    p.drawText(QRect(r.left() + h + w, r.top(), r.width() - h - w, h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ERP"));
}

void drawAppIcon(QPainter& p, int n, uint cube)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandGreen);
    const qreal radius = n / 5.0;
    p.drawRoundedRect(QRectF(0, 0, n, n), radius, radius);
    const int s = n * 3 / 4;
    drawGlyph(p, cube, Qt::white, s, (n - s + 1) / 2, (n - s) / 2, false);
}

QImage paintSpecial(int w, int h, const QStringList& args)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString kind = args.value(0);
    if (kind == "@tile") {
        // A rounded tile of the colour with the glyph in white.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(args.value(1)));
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
        drawGlyph(p, args.value(2).toUInt(), Qt::white, w - 5, 3, 2, false);
    } else if (kind == "@logo") {
        drawAppIcon(p, w, args.value(1).toUInt());
    } else if (kind == "@wordmark") {
        drawWordmark(p, QRect(0, 0, w, h), QColor(args.value(1)), args.value(2).toUInt());
    } else if (kind == "@login" || kind == "@about") {
        QLinearGradient g(0, 0, kind == "@login" ? w : 0, h);
        g.setColorAt(0, kBrandBlack);
        g.setColorAt(1, kBrandGreen.darker(130));
        p.fillRect(image.rect(), g);
        const uint cube = args.value(kind == "@login" ? 2 : 1).toUInt();
        // A quiet pattern of the glyph behind the word mark.
        QColor faint(255, 255, 255, 18);
        for (int y = 0; y < h; y += 48)
            for (int x = (y / 48) % 2 * 24; x < w; x += 48)
                drawGlyph(p, cube, faint, 28, x, y, false);
        const int markHeight = kind == "@login" ? 66 : 40;
        const int markWidth = markHeight * 4;
        drawWordmark(p, QRect((w - markWidth) / 2, h / 3 - markHeight / 2, markWidth, markHeight), Qt::white, cube);
        p.end();
        if (kind == "@login" && args.value(1) == "rtl")
            image = image.mirrored(true, false);
        return image;
    } else if (kind == "@appicon") {
        drawAppIcon(p, w, args.value(2).toUInt());
        p.end();
        if (args.value(1) == "8")
            return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::ThresholdAlphaDither);
        return image;
    }
    return image;
}

// The waiting animation: a ring of dots whose darkest dot goes round, one
// step per frame, the others fading behind it.
constexpr int kLoaderDots = 12;

QImage loaderFrame(int w, int h, int step)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = std::min(w, h) / 2.0 - 3.5;
    const double dot = std::max(1.5, std::min(w, h) / 11.0);
    for (int i = 0; i < kLoaderDots; ++i) {
        const double angle = 2 * M_PI * i / kLoaderDots - M_PI / 2;
        const int behind = (step - i + kLoaderDots) % kLoaderDots;
        QColor c = kBrandGreen;
        c.setAlphaF(1.0 - 0.75 * behind / (kLoaderDots - 1));
        p.setBrush(c);
        p.drawEllipse(QPointF(w / 2.0 + radius * std::cos(angle), h / 2.0 + radius * std::sin(angle)), dot, dot);
    }
    return image;
}

// GIF's codes, least significant bit first, in blocks of at most 255 bytes.
class GifCodes
{
public:
    explicit GifCodes(QByteArray& out) : m_out(out) {}
    void put(int code, int width)
    {
        m_bits |= uint32_t(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            byte(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        if (m_count > 0)
            byte(char(m_bits & 0xff));
        if (!m_block.isEmpty())
            flush();
        m_out.append('\0');
    }

private:
    void byte(char b)
    {
        m_block.append(b);
        if (m_block.size() == 255)
            flush();
    }
    void flush()
    {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray& m_out;
    QByteArray m_block;
    uint32_t m_bits = 0;
    int m_count = 0;
};

void putWord(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// A looping GIF of the loader's frames. The colours are 63 shades of the
// brand colour's alpha over nothing (index 0 is transparent); every pixel is
// written as its own code with a clear code often enough that the code width
// never grows, which every reader decodes and which is small at this size.
QByteArray loaderGif(int w, int h)
{
    constexpr int kColourBits = 6;
    constexpr int kColours = 1 << kColourBits;
    constexpr int kClear = kColours;
    constexpr int kEnd = kColours + 1;
    constexpr int kWidth = kColourBits + 1;
    constexpr int kRun = kColours - 4; // codes between clears: the table stays below 2^kWidth
    QByteArray out("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.append(char(0x80 | ((kColourBits - 1) << 4) | (kColourBits - 1)));
    out.append('\0');
    out.append('\0');
    const QColor face = QColor(239, 239, 239); // edges blend towards a dialog's face
    for (int i = 0; i < kColours; ++i) {
        const double a = i == 0 ? 0.0 : double(i) / (kColours - 1);
        out.append(char(qRound(kBrandGreen.red() * a + face.red() * (1 - a))));
        out.append(char(qRound(kBrandGreen.green() * a + face.green() * (1 - a))));
        out.append(char(qRound(kBrandGreen.blue() * a + face.blue() * (1 - a))));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int step = 0; step < kLoaderDots; ++step) {
        const QImage frame = loaderFrame(w, h, step);
        out.append("\x21\xf9\x04\x09", 4); // restore to the background, index 0 transparent
        putWord(out, 8);                   // hundredths of a second per frame
        out.append('\0');
        out.append('\0');
        out.append('\x2c');
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, w);
        putWord(out, h);
        out.append('\0');
        out.append(char(kColourBits));
        GifCodes codes(out);
        int run = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (run == 0)
                    codes.put(kClear, kWidth);
                const int alpha = qAlpha(frame.pixel(x, y));
                const int index = alpha < 64 ? 0 : std::max(1, qRound(alpha * (kColours - 1) / 255.0));
                codes.put(index, kWidth);
                run = (run + 1) % kRun;
            }
        }
        codes.put(kEnd, kWidth);
        codes.finish();
    }
    out.append('\x3b');
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes runtime-<user> in the temporary folder
    // and leaves it there: the build's step gets one of its own that goes.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<QTemporaryDir>();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--console-images")
        return writeConsoleImages(QDir(QString::fromLocal8Bit(argv[2])));
    if (argc != 2) {
        std::fprintf(stderr, "usage: vozuartwork <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString fontPath = out.filePath("webfont/webfont/vozu-UI-icon-font.ttf");
    const int id = QFontDatabase::addApplicationFont(fontPath);
    g_family = QFontDatabase::applicationFontFamilies(id).value(0);
    if (g_family.isEmpty()) {
        std::fprintf(stderr, "vozuartwork: cannot load %s\n", qPrintable(fontPath));
        return 1;
    }
    QFile list(out.filePath("paint.tsv"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "vozuartwork: cannot read %s\n", qPrintable(list.fileName()));
        return 1;
    }
    QStringList files{QStringLiteral("webfont/webfont/vozu-UI-icon-font.ttf"),
                      QStringLiteral("webfont/webfont/vozu-UI-icon-font.json")};
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split('\t');
        if (f.size() < 4)
            continue;
        const int w = f[1].toInt();
        const int h = f[2].toInt();
        const QString path = out.filePath(f[0]);
        QDir().mkpath(QFileInfo(path).path());
        if (f[3] == QLatin1String("@loader")) {
            QFile gif(path);
            if (!gif.open(QIODevice::WriteOnly) || gif.write(loaderGif(w, h)) < 0) {
                std::fprintf(stderr, "vozuartwork: cannot write %s\n", qPrintable(path));
                return 1;
            }
            files << f[0];
            continue;
        }
        QImage image;
        if (f[3].startsWith('@')) {
            image = paintSpecial(w, h, f.mid(3));
        } else {
            image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            drawLayers(p, f[3]);
        }
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "vozuartwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
        files << f[0];
    }
    QFile qrc(out.filePath("vozubitmaps.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream q(&qrc);
    q << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& file : files)
        q << "  <file>" << file << "</file>\n";
    q << "</qresource>\n</RCC>\n";
    return 0;
}
