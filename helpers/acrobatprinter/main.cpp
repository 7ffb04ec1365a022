// AcrobatPrinter: prints one PDF file; problems are shown in message boxes.
#include "pdfprintjob.h"

#include <core/s3qtsetup.h>
#include <helpers/boxjournal.h>

#include <QApplication>

int main(int argc, char** argv)
{
    s3SetupQtPlatform();
    QApplication app(argc, argv);
    installBoxJournal();
    const QStringList arguments = QCoreApplication::arguments();
    PdfPrintJob job(arguments.value(0), arguments.mid(1));
    return job.run();
}
