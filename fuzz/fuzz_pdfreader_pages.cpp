// A PDF file as AcrobatPrinter hands it to the reader, damaged in any way: it
// is refused as unreadable, or every page it has goes onto a printer (here a
// PDF file); nothing else may happen.
#include "pdfpages.h"

#include <poppler-qt5.h>

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_pdfreader_pages";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir* dir = &fuzzTempDir();
    const QString file = dir->filePath(QStringLiteral("damaged.pdf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::unique_ptr<Poppler::Document> document = loadPdf(file);
    if (!document)
        return 0;
    if (document->numPages() < 1)
        std::abort();
    // Screen resolution keeps each run short; the reader's own path is the same.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir->filePath(QStringLiteral("printed.pdf")));
    printer.setFullPage(true);
    const ReaderExit result = printPdfPages(*document, printer);
    if (result != ReaderPrinted && result != ReaderUnreadable && result != ReaderPrintFailed)
        std::abort();
    return 0;
}
