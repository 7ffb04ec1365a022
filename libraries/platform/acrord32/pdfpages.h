#pragma once

// The reader's own work on a PDF file: loading it and putting its pages onto a
// printer. Damaged files end in Unreadable or PrintFailed, never in a crash.
#include <QString>

#include <memory>

class QPagedPaintDevice;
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

// Every page in its own size and orientation, with the words as invisible text,
// onto a printer or a PDF writer. Each page is checked before the first is put out.
ReaderExit printPdfPages(Poppler::Document& document, QPagedPaintDevice& device);

// The same into a PDF file, which appears under its name only once it is
// complete: a job that fails or is cut leaves no part of a file behind.
ReaderExit printPdfToFile(Poppler::Document& document, const QString& path, const QString& title, int resolution);

// A printer name as a single folder name below the print outbox: separators
// and names of dots only cannot lead out of it.
QString printerFolderName(const QString& printer);
