// AcrobatPrinter: prints one PDF file; problems are shown in message boxes.
#include "pdfprintjob.h"

#include <core/s3qtsetup.h>
#include <helpers/boxjournal.h>
#include <helpers/helperapplication.h>

int main(int argc, char** argv)
{
    s3SetupQtPlatform();
    const HelperApplication app(argc, argv);
    installBoxJournal();
    const QStringList arguments = app.arguments();
    PdfPrintJob job(arguments.value(0), arguments.mid(1));
    return job.run();
}
