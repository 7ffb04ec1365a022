// Paints the images of the resource library from the icon web font.
//
// vozuartwork <output folder>
//
// Reads <out>/paint.tsv and <out>/webfont/webfont/vozu-UI-icon-font.ttf (both
// written by resources/artwork/makeartwork.py), paints every listed PNG below
// <out> and writes <out>/vozubitmaps.qrc naming every file of the library.
// A line of the list is: path, width, height, then either glyph layers
// "code,colour,fontSize,x,y[,halo]" separated by ';', or "@kind" and the
// kind's arguments for the few pictures that are not glyphs alone.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
        const QString path = out.filePath(f[0]);
        QDir().mkpath(QFileInfo(path).path());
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
