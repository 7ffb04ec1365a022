#include "pdfpages.h"

#include <poppler-qt5.h>

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

constexpr double kMaxDpi = 300;
constexpr double kMaxPixels = 40e6;

// The page goes onto the printer as an image; its words go on it once more as
// invisible text, so that a PDF printed from it can still be searched and read.
void addTextLayer(QPainter& painter, const Poppler::Page& page, double scale)
{
    painter.save();
    painter.setPen(QColor(0, 0, 0, 0));
    for (Poppler::TextBox* box : page.textList()) {
        const QRectF r = box->boundingBox();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(qMax(1, int(r.height() * scale * 0.8)));
        painter.setFont(font);
        // One character at a time, each on its own place: the shaper never
        // joins letters (such as "fi") into a glyph that no longer reads as them.
        // Each is stretched to its box, so neighbours abut as on the page.
        const QFontMetricsF metrics(font);
        const QString text = box->text();
        const double baseline = (r.bottom() - r.height() * 0.2) * scale;
        for (int i = 0; i < text.size(); ++i) {
            const QRectF c = box->charBoundingBox(i);
            const QString character = text.mid(i, 1);
            const double advance = metrics.horizontalAdvance(character);
            painter.save();
            painter.translate(c.left() * scale, baseline);
            if (advance > 0 && c.width() > 0)
                painter.scale(c.width() * scale / advance, 1.0);
            painter.drawText(QPointF(0, 0), character);
            painter.restore();
        }
        if (box->hasSpaceAfter())
            painter.drawText(QPointF(r.right() * scale, (r.bottom() - r.height() * 0.2) * scale), QStringLiteral(" "));
        delete box;
    }
    painter.restore();
}

} // namespace

std::unique_ptr<Poppler::Document> loadPdf(const QString& file)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    // Poppler's painter backend trips over damaged fonts (a font dictionary
    // without its type crashed it); its main backend, Splash, renders pages to images.
    document->setRenderBackend(Poppler::Document::SplashBackend);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

ReaderExit printPdfPages(Poppler::Document& document, QPrinter& printer)
{
    QPainter painter;
    for (int i = 0; i < document.numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document.page(i));
        if (!page)
            return ReaderUnreadable;
        const QSizeF size = page->pageSizeF();
        // A page without an area (a damaged page box) cannot be printed.
        if (!(size.width() > 0 && size.height() > 0))
            return ReaderUnreadable;
        printer.setPageSize(QPageSize(size, QPageSize::Point));
        printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (i == 0) {
            if (!painter.begin(&printer))
                return ReaderPrintFailed;
        } else if (!printer.newPage()) {
            return ReaderPrintFailed;
        }
        // At most 300 dpi and 40 million pixels a page, whatever size the file claims.
        const double scale = printer.resolution() / 72.0;
        const double dpi = qMin(qMin(double(printer.resolution()), kMaxDpi),
                                72.0 * std::sqrt(kMaxPixels / (size.width() * size.height())));
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            return ReaderPrintFailed;
        painter.drawImage(QRectF(0, 0, size.width() * scale, size.height() * scale), image);
        addTextLayer(painter, *page, scale);
    }
    return painter.end() ? ReaderPrinted : ReaderPrintFailed;
}

QString printerFolderName(const QString& printer)
{
    QString name = printer;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'), qMax(1, name.size()));
    return name;
}
