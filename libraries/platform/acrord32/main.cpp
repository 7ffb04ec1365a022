// The reader's print switches: "/t /h /s /o file printer" prints at once to the
// named printer; "/p /s /o file" asks for the printer with the print dialog.
// When WINVYX_PRINTER_OUTBOX names a folder, the pages go into
// "<folder>/<printer or print-dialog>/<file name>" as a PDF file instead,
// so what a printer would get can be read back.
#include "pdfpages.h"

#include <platform/regularfile.h>

#include <poppler-qt5.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <unistd.h>

namespace {

// The largest file the reader takes: a print job of the ERP system is far
// smaller, and a file this size would keep the reader busy for minutes.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

bool isSwitch(const QString& argument)
{
    return argument.size() == 2 && argument.startsWith(QLatin1Char('/'));
}

bool hasWindowSystem()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int refuse(const QString& file, const QString& why)
{
    std::fprintf(stderr, "AcroRd32.exe: %s: %s; nothing was printed\n", qPrintable(file), qPrintable(why));
    return ReaderUnreadable;
}

int noDesktop(const char* where)
{
    std::fprintf(stderr, "AcroRd32.exe: %s no desktop to show the print dialog on; nothing was printed\n", where);
    return ReaderNoDesktop;
}

} // namespace

int main(int argc, char** argv)
{
    // The arguments as Qt would decode them; Qt itself is given only the
    // program's name, so that a printer named like one of its options
    // ("-reverse") stays the printer.
    QStringList switches, rest;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        (isSwitch(argument) && rest.isEmpty() ? switches : rest) << argument;
    }
    const bool silent = switches.contains(QStringLiteral("/t"), Qt::CaseInsensitive);
    const bool toOutbox = !qEnvironmentVariableIsEmpty("WINVYX_PRINTER_OUTBOX");
    if (rest.isEmpty() || rest.size() > 2 || (!silent && rest.size() != 1))
        return ReaderBadArguments;
    const QString file = rest.at(0);
    const QString printerName = rest.value(1);

    // A silent print shows nothing and needs no desktop; the print dialog does.
    // Both are known before the file is touched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasWindowSystem()) {
        if (!silent && !toOutbox)
            return noDesktop("there is");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    char fallbackName[] = "AcroRd32.exe";
    if (qtArgv[0] == nullptr)
        qtArgv[0] = fallbackName;
    QApplication app(qtArgc, qtArgv);
    const QString platform = QGuiApplication::platformName();
    // Platforms without a screen (offscreen, minimal) would wait for ever on a
    // dialog nobody sees.
    if (!silent && !toOutbox && (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")))
        return noDesktop(qPrintable(QStringLiteral("the %1 platform has").arg(platform)));

    // Only a regular file of a sensible size is taken, a FIFO or a device never
    // opened. The document is then read through this very descriptor, so the
    // file checked is the file printed.
    FileRefusal refusal = FileRefusal::None;
    const int fd = openRegularFile(file, kMaxFileBytes, &refusal);
    if (fd < 0)
        return refuse(file, fileRefusalText(refusal, kMaxFileBytes));
    std::unique_ptr<Poppler::Document> document = loadPdf(QStringLiteral("/proc/self/fd/%1").arg(fd));
    ::close(fd);
    if (!document)
        return ReaderUnreadable;

    const QString title = QFileInfo(file).fileName();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setFullPage(true);
    if (toOutbox) {
        const QString folder = QDir(qEnvironmentVariable("WINVYX_PRINTER_OUTBOX"))
                                   .filePath(silent ? printerFolderName(printerName) : QStringLiteral("print-dialog"));
        QDir().mkpath(folder);
        return printPdfToFile(*document, QDir(folder).filePath(title), title, printer.resolution());
    }
    if (silent) {
        printer.setPrinterName(printerName);
        if (!printer.isValid() || printer.printerName() != printerName)
            return ReaderNoPrinter;
        return printPdfPages(*document, printer);
    }
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return ReaderCancelled;
    // A print into a file chosen in the dialog is written whole or not at all.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return printPdfToFile(*document, printer.outputFileName(), title, printer.resolution());
    return printPdfPages(*document, printer);
}
