// The reader's print switches: "/t /h /s /o file printer" prints at once to the
// named printer; "/p /s /o file" asks for the printer with the print dialog.
// When WINVYX_PRINTER_OUTBOX names a folder, the pages go into
// "<folder>/<printer or print-dialog>/<file name>" as a PDF file instead,
// so what a printer would get can be read back.
#include <poppler-qt5.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace {

enum Exit { Printed = 0, Cancelled = 1, BadArguments = 2, Unreadable = 3, NoPrinter = 4, PrintFailed = 5 };

bool isSwitch(const QString& argument)
{
    return argument.size() == 2 && argument.startsWith(QLatin1Char('/'));
}

// Poppler draws glyphs as outlines; the words go on the page once more as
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList switches, rest;
    for (const QString& argument : app.arguments().mid(1))
        (isSwitch(argument) && rest.isEmpty() ? switches : rest) << argument;
    const bool silent = switches.contains(QLatin1String("/t"), Qt::CaseInsensitive);
    if (rest.isEmpty() || rest.size() > 2 || (!silent && rest.size() != 1))
        return BadArguments;
    const QString file = rest.at(0);
    const QString printerName = rest.value(1);

    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
    if (!document || document->isLocked() || document->numPages() < 1)
        return Unreadable;
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(file).fileName());
    printer.setFullPage(true);
    const QString outbox = qEnvironmentVariable("WINVYX_PRINTER_OUTBOX");
    if (!outbox.isEmpty()) {
        const QString folder = QDir(outbox).filePath(silent ? printerName : QStringLiteral("print-dialog"));
        QDir().mkpath(folder);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QFileInfo(file).fileName()));
    } else if (silent) {
        printer.setPrinterName(printerName);
        if (!printer.isValid() || printer.printerName() != printerName)
            return NoPrinter;
    } else {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return Cancelled;
    }

    QPainter painter;
    for (int i = 0; i < document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document->page(i));
        if (!page)
            return Unreadable;
        const QSizeF size = page->pageSizeF();
        printer.setPageSize(QPageSize(size, QPageSize::Point));
        printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (i == 0) {
            if (!painter.begin(&printer))
                return PrintFailed;
        } else if (!printer.newPage()) {
            return PrintFailed;
        }
        const double dpi = printer.resolution();
        if (!page->renderToPainter(&painter, dpi, dpi))
            return PrintFailed;
        addTextLayer(painter, *page, dpi / 72.0);
    }
    return painter.end() ? Printed : PrintFailed;
}
