#pragma once

// The reader's own work on a PDF file: loading it and putting its pages onto a
// printer. Damaged files end in Unreadable or PrintFailed, never in a crash.
#include <QString>

#include <memory>

class QPrinter;
namespace Poppler {
class Document;
}

// The reader's exit codes.
enum ReaderExit {
    ReaderPrinted = 0,
    ReaderCancelled = 1,
    ReaderBadArguments = 2,
    ReaderUnreadable = 3,
    ReaderNoPrinter = 4,
    ReaderPrintFailed = 5,
    ReaderNoDesktop = 6,
};

// The document, or null when it cannot be read, is locked or has no page.
std::unique_ptr<Poppler::Document> loadPdf(const QString& file);

// Every page in its own size and orientation, with the words as invisible text.
ReaderExit printPdfPages(Poppler::Document& document, QPrinter& printer);

// A printer name as a single folder name below the print outbox: separators
// and names of dots only cannot lead out of it.
QString printerFolderName(const QString& printer);
