#include "pdfpages.h"

#include <poppler-qt5.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A print into a file: the file takes its name only once it is whole. It is
// written without a name (O_TMPFILE) where the file system allows that, else
// under a hidden name of its own that goes again when the print fails. Every
// failed write is kept, so a full disk or a size limit fails the print.
class PrintOutputFile : public QIODevice
{
public:
    explicit PrintOutputFile(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {}
    ~PrintOutputFile() override { discard(); }

    bool create()
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
        m_fd = ::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_hiddenName = hiddenName();
            m_fd = ::mkostemp(m_hiddenName.data(), O_CLOEXEC);
            if (m_fd < 0) {
                m_hiddenName.clear();
                return false;
            }
            // The mode a new file gets, as for the file written without a name.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(m_fd, 0666 & ~mask);
        }
        return open(QIODevice::WriteOnly);
    }

    // Names the complete file, replacing an earlier file of its name.
    bool commit()
    {
        close();
        if (m_fd < 0 || m_failed || ::fsync(m_fd) != 0)
            return false;
        const QByteArray target = QFile::encodeName(m_path);
        bool named = false;
        if (m_hiddenName.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            named = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
            if (!named && errno == EEXIST) {
                m_hiddenName = hiddenName();
                // mkstemp only finds a free name; the link takes it.
                const int placeholder = ::mkostemp(m_hiddenName.data(), O_CLOEXEC);
                if (placeholder >= 0) {
                    ::close(placeholder);
                    ::unlink(m_hiddenName.constData());
                    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_hiddenName.constData(), AT_SYMLINK_FOLLOW) != 0)
                        m_hiddenName.clear();
                } else {
                    m_hiddenName.clear();
                }
            }
        }
        if (!named && !m_hiddenName.isEmpty())
            named = ::rename(m_hiddenName.constData(), target.constData()) == 0;
        if (named)
            m_hiddenName.clear();
        return named;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        for (qint64 done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failed = true;
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    QByteArray hiddenName() const
    {
        const QFileInfo info(m_path);
        return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    }

    void discard()
    {
        if (isOpen())
            close();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_hiddenName.isEmpty())
            ::unlink(m_hiddenName.constData());
        m_hiddenName.clear();
    }

    QString m_path;
    QByteArray m_hiddenName; // where the file has a name while it is written
    int m_fd = -1;
    bool m_failed = false;
};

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

ReaderExit printPdfPages(Poppler::Document& document, QPagedPaintDevice& device)
{
    // Every page is looked at before the first goes out, so that a damaged page
    // ends the job before anything reached the printer.
    for (int i = 0; i < document.numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document.page(i));
        // A page without an area (a damaged page box) cannot be printed.
        if (!page || !(page->pageSizeF().width() > 0 && page->pageSizeF().height() > 0))
            return ReaderUnreadable;
    }
    QPainter painter;
    for (int i = 0; i < document.numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document.page(i));
        if (!page)
            return ReaderUnreadable;
        const QSizeF size = page->pageSizeF();
        device.setPageSize(QPageSize(size, QPageSize::Point));
        device.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (i == 0) {
            if (!painter.begin(&device))
                return ReaderPrintFailed;
        } else if (!device.newPage()) {
            return ReaderPrintFailed;
        }
        // At most 300 dpi and 40 million pixels a page, whatever size the file claims.
        const double resolution = device.logicalDpiX();
        const double scale = resolution / 72.0;
        const double dpi = qMin(qMin(resolution, kMaxDpi), 72.0 * std::sqrt(kMaxPixels / (size.width() * size.height())));
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            return ReaderPrintFailed;
        painter.drawImage(QRectF(0, 0, size.width() * scale, size.height() * scale), image);
        addTextLayer(painter, *page, scale);
    }
    return painter.end() ? ReaderPrinted : ReaderPrintFailed;
}

ReaderExit printPdfToFile(Poppler::Document& document, const QString& path, const QString& title, int resolution)
{
    PrintOutputFile file(path);
    if (!file.create())
        return ReaderPrintFailed;
    ReaderExit result;
    {
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("AcroRd32.exe"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        result = printPdfPages(document, writer);
    }
    if (result != ReaderPrinted)
        return result;
    return file.commit() ? ReaderPrinted : ReaderPrintFailed;
}

QString printerFolderName(const QString& printer)
{
    QString name = printer;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'), qMax(1, name.size()));
    return name;
}
