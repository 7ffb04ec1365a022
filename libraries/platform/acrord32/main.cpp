// The reader's print switches: "/t /h /s /o file printer" prints at once to the
// named printer; "/p /s /o file" asks for the printer with the print dialog.
// When WINVYX_PRINTER_OUTBOX names a folder, the pages go into
// "<folder>/<printer or print-dialog>/<file name>" as a PDF file instead,
// so what a printer would get can be read back.
#include "pdfpages.h"

#include <poppler-qt5.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

namespace {

bool isSwitch(const QString& argument)
{
    return argument.size() == 2 && argument.startsWith(QLatin1Char('/'));
}

bool switchGiven(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc && isSwitch(QString::fromLocal8Bit(argv[i])); ++i)
        if (qstricmp(argv[i], name) == 0)
            return true;
    return false;
}

bool hasWindowSystem()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    const bool silent = switchGiven(argc, argv, "/t");
    const bool toOutbox = !qEnvironmentVariableIsEmpty("WINVYX_PRINTER_OUTBOX");
    // A silent print shows nothing and needs no desktop; the print dialog does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasWindowSystem()) {
        if (!silent && !toOutbox) {
            std::fputs("AcroRd32.exe: there is no desktop to show the print dialog on; nothing was printed\n", stderr);
            return ReaderNoDesktop;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStringList switches, rest;
    for (const QString& argument : app.arguments().mid(1))
        (isSwitch(argument) && rest.isEmpty() ? switches : rest) << argument;
    if (rest.isEmpty() || rest.size() > 2 || (!silent && rest.size() != 1))
        return ReaderBadArguments;
    const QString file = rest.at(0);
    const QString printerName = rest.value(1);

    std::unique_ptr<Poppler::Document> document = loadPdf(file);
    if (!document)
        return ReaderUnreadable;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(file).fileName());
    printer.setFullPage(true);
    if (toOutbox) {
        const QString folder = QDir(qEnvironmentVariable("WINVYX_PRINTER_OUTBOX"))
                                   .filePath(silent ? printerFolderName(printerName) : QStringLiteral("print-dialog"));
        QDir().mkpath(folder);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QFileInfo(file).fileName()));
    } else if (silent) {
        printer.setPrinterName(printerName);
        if (!printer.isValid() || printer.printerName() != printerName)
            return ReaderNoPrinter;
    } else {
        // Platforms without a screen (offscreen, minimal) would wait for ever
        // on a dialog nobody sees.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
            std::fprintf(stderr, "AcroRd32.exe: the %s platform has no desktop to show the print dialog on; "
                                 "nothing was printed\n",
                         qPrintable(platform));
            return ReaderNoDesktop;
        }
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return ReaderCancelled;
    }
    return printPdfPages(*document, printer);
}
