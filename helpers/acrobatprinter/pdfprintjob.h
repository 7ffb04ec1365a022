#pragma once

#include <core/s3string.h>

#include <QStringList>

// What a run of AcrobatPrinter ended with; every failure has its own code so
// that a caller waiting for the program can tell them apart.
enum AcrobatPrinterExit {
    ExitPrinted = 0,
    ExitArguments = 2,
    ExitFileNotFound = 3,
    ExitNotPdf = 4,
    ExitReaderFailed = 5,
    ExitReaderTimedOut = 6,
    ExitNotRegular = 7,
    ExitTooLarge = 8,
    ExitPrintFailed = -1,
};

class PdfPrintJob
{
public:
    PdfPrintJob(const s3String& programPath, const QStringList& arguments);

    int run();

private:
    int print(const s3String& file, const s3String& printer, const s3String& version);
    s3String findReader(const s3String& file, const s3String& version);
    int printWithReader(const s3String& printer, const s3String& file, const s3String& readerPath);
    int printWithShell(const s3String& printer, const s3String& file);
    void showMessage(const s3String& text);
    void writeDebugLog(const s3String& text);
    static s3String readRegistryValue(const s3String& key, const s3String& name, const s3String& defaultValue);

    s3String m_programPath;
    QStringList m_arguments;
    bool m_debug = false;
    s3String m_debugLogPath;
};
