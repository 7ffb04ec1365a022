// AcrobatPrinter run as a process: the reader found through the registry
// prints the pages (read back with pdftotext); every check failure shows its
// box and ends with its own code.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

#ifdef ACROBATPRINTER_PATH

namespace {

void writeTwoPagePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    painter.setFont(font);
    painter.drawText(300, 400, QStringLiteral("Invoice 4711 first page"));
    writer.newPage();
    painter.drawText(300, 400, QStringLiteral("Total due second page"));
    painter.end();
}

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST(AcrobatPrinter, PrintsBothPagesOfAPdfOnTheNamedPrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    writeTwoPagePdf(pdf);
    writeTestFile(dir, "invoice.log", "an older log");
    // Relative to the working folder, with a printer name that has blanks.
    const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), {"invoice.pdf", "Office Printer 2", "ten", "J"}, dir,
                                    dir.path(), readerInstalled(dir));
    ASSERT_EQ(0, run.exitCode) << run.output.toStdString();
    EXPECT_TRUE(run.boxes.isEmpty());
    const QString printed = dir.filePath(QStringLiteral("printed/Office Printer 2/invoice.pdf"));
    const auto pagesOf = [](const QString& path) {
        QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (QString& page : pages)
            page = page.simplified();
        return pages;
    };
    const QStringList pages = pagesOf(printed);
    ASSERT_EQ(2, pages.size()) << pages.join('|').toStdString();
    EXPECT_EQ(pagesOf(pdf), pages);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Invoice 4711"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Total due second page"))) << pages[1].toStdString();
    // The debug log beside the file starts afresh and names the reader's call.
    EXPECT_EQ(QByteArray("Programm call: ") + QFileInfo(buildPath(ACROBATPRINTER_PATH)).absolutePath().toUtf8() + "/AcroRd32.exe /t /h /s /o " + pdf.toUtf8() + " Office Printer 2\r\n",
              readTestFile(dir.filePath("invoice.log")));
}

TEST(AcrobatPrinter, ShowsEachCheckFailureWithItsOwnExitCode)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString text;
    } cases[] = {
        {"NoArgument", {}, 2, "Too few arguments (min. 1)"},
        {"FiveArguments", {"a.pdf", "p", "10", "1", "x"}, 2, "Too many arguments (max. 4)"},
        {"Usage", {"/?"}, 0, "Arguments:\r\nName.pdf (Name of file to be printed)\r\nName.pdf printer\r\n"
                             "Name.pdf printer version (e.g. 10)\r\nName.pdf printer version 1 (debug mode)"},
        {"Missing", {"gone.pdf"}, 3, "File [gone.pdf] not found."},
        {"Folder", {"folder.pdf"}, 3, "File [folder.pdf] not found."},
        {"NotPdf", {"notes.log", "p", "10", "Y"}, 4, "File [notes.log] needs to end with .pdf."},
        {"BrokenPdf", {"broken.PDF", "p"}, 5, "Printing file DIR/broken.PDF on printer p failed (3)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeTestFile(dir, "notes.log", "keep me");
        writeTestFile(dir, "broken.PDF", "%PDF-1.4 nothing else");
        QDir(dir.path()).mkpath("folder.pdf");
        const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), c.arguments, dir, dir.path(), readerInstalled(dir));
        EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
        ASSERT_EQ(1, run.boxes.size());
        QString text = c.text;
        text.replace("DIR", dir.path());
        EXPECT_EQ(text + "\r\n\r\nProgram call was: " + buildPath(ACROBATPRINTER_PATH) + " " + c.arguments.join(' '),
                  run.boxes[0]["text"].toString());
        EXPECT_EQ(QString("none"), run.boxes[0]["icon"].toString());
        EXPECT_EQ(QString("acrobatprinter"), run.boxes[0]["title"].toString());
        // The input itself is never taken for the debug log.
        EXPECT_EQ(QByteArray("keep me"), readTestFile(dir.filePath("notes.log")));
    }
}

TEST(AcrobatPrinter, WithoutAPrinterTheReaderIsLeftToPrintThroughItsDialog)
{
    QTemporaryDir dir;
    writeTwoPagePdf(dir.filePath(QStringLiteral("invoice.pdf")));
    const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), {"invoice.pdf"}, dir, dir.path(), readerInstalled(dir));
    ASSERT_EQ(0, run.exitCode) << run.output.toStdString();
    EXPECT_TRUE(run.boxes.isEmpty());
    // The reader goes on after the program has ended; the outbox stands in for its dialog.
    const QString printed = dir.filePath(QStringLiteral("printed/print-dialog/invoice.pdf"));
    EXPECT_TRUE(waitFor([&] { return pdfText(printed).contains(QStringLiteral("Total due second page")); }, 60000));
}

// Where nobody can see a print dialog, the reader says so and ends instead of
// waiting for ever on it.
TEST(AcrobatPrinter, TheReaderWithoutADesktopEndsWithAMessageInsteadOfItsDialog)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    writeTwoPagePdf(pdf);
    const struct
    {
        const char* name;
        const char* platform; // null: none set
    } cases[] = {{"Offscreen", "offscreen"}, {"Minimal", "minimal"}, {"NoDisplay", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WINVYX_PRINTER_OUTBOX"})
            env.remove(QString::fromLatin1(name));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        QProcess reader;
        reader.setProcessEnvironment(env);
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QFileInfo(buildPath(ACROBATPRINTER_PATH)).absolutePath() + QStringLiteral("/AcroRd32.exe"),
                     {"/p", "/s", "/o", pdf});
        const bool ended = reader.waitForFinished(60000);
        if (!ended) {
            reader.kill();
            reader.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the reader waits on a dialog nobody sees";
        EXPECT_EQ(QProcess::NormalExit, reader.exitStatus());
        EXPECT_EQ(6, reader.exitCode());
        EXPECT_TRUE(reader.readAll().contains("no desktop to show the print dialog on; nothing was printed"));
    }
}

TEST(AcrobatPrinter, APrinterNameCannotLeadOutOfThePrintOutbox)
{
    for (const char* printer : {"../escape", "..", ".", "a/../../b", "/tmp/absolute", "..\\..\\win"}) {
        SCOPED_TRACE(printer);
        QTemporaryDir dir;
        writeTwoPagePdf(dir.filePath(QStringLiteral("invoice.pdf")));
        const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), {"invoice.pdf", printer}, dir, dir.path(),
                                        readerInstalled(dir));
        EXPECT_EQ(0, run.exitCode) << run.output.toStdString();
        // One print, in a folder of its own right below the outbox; no other file anywhere.
        QStringList printed;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            printed << QDir(dir.path()).relativeFilePath(it.next());
        printed.removeAll(QStringLiteral("invoice.pdf"));
        printed.removeAll(QStringLiteral("registry/HKEY_LOCAL_MACHINE.ini"));
        ASSERT_EQ(1, printed.size()) << printed.join(' ').toStdString();
        EXPECT_TRUE(printed[0].startsWith(QStringLiteral("printed/"))) << printed[0].toStdString();
        EXPECT_EQ(3, printed[0].split('/').size()) << printed[0].toStdString();
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute/invoice.pdf")));
    }
}

// Files that are no regular file, or far too large for a print job: each run
// ends at once with its own box and code, with and without a printer, and the
// reader is never started on them (nor, given one, waits on it).
TEST(AcrobatPrinter, AFileThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeFifo(dir.filePath("fifo.pdf")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.pdf")));
    ASSERT_TRUE(makeSparseFile(dir.filePath("big.pdf"), qint64(2) * 1024 * 1024 * 1024));
    const struct
    {
        const char* file;
        int exitCode;
        const char* text;
    } cases[] = {
        {"fifo.pdf", 7, "File [fifo.pdf] is not a regular file."},
        {"zero.pdf", 7, "File [zero.pdf] is not a regular file."},
        {"big.pdf", 8, "File [big.pdf] is larger than 256 MiB."},
    };
    for (const auto& c : cases) {
        for (const QStringList& rest : {QStringList(), QStringList{"Office"}}) {
            SCOPED_TRACE(std::string(c.file) + (rest.isEmpty() ? " without a printer" : " on a printer"));
            const QStringList arguments = QStringList{c.file} + rest;
            const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), arguments, dir, dir.path(), readerInstalled(dir));
            EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
            ASSERT_EQ(1, run.boxes.size());
            EXPECT_EQ(QString(c.text) + "\r\n\r\nProgram call was: " + buildPath(ACROBATPRINTER_PATH) + " " + arguments.join(' '),
                      run.boxes[0]["text"].toString());
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("printed")));
        }
    }
    // The reader itself takes only a regular file, looked at before it reads it.
    const QString reader = QFileInfo(buildPath(ACROBATPRINTER_PATH)).absolutePath() + QStringLiteral("/AcroRd32.exe");
    QDir(dir.path()).mkpath("folder.pdf");
    const struct
    {
        const char* file;
        const char* why;
    } direct[] = {{"fifo.pdf", "Not a regular file"}, {"zero.pdf", "Not a regular file"}, {"folder.pdf", "Is a folder"}, {"big.pdf", "File is larger than 256 MiB"}};
    for (const auto& c : direct) {
        SCOPED_TRACE(std::string("reader ") + c.file);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("WINVYX_PRINTER_OUTBOX"), dir.filePath("printed"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(reader, {"/t", "/h", "/s", "/o", dir.filePath(c.file), "Office"});
        const bool ended = process.waitForFinished(60000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the reader waits on the file";
        EXPECT_EQ(3, process.exitCode());
        EXPECT_TRUE(process.readAll().contains(QFile::encodeName(dir.filePath(c.file)) + ": " + c.why + "; nothing was printed"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("printed/Office")));
    }
}

// A print into a PDF file that fails on the way (here: the file size limit
// the reader's writes run into) or is cut off (the same limit's signal ends
// the reader) leaves no part of a print where the whole one would be.
TEST(AcrobatPrinter, APrintThatFailsOnTheWayLeavesNoPartOfItsFile)
{
    const QString reader = QFileInfo(buildPath(ACROBATPRINTER_PATH)).absolutePath() + QStringLiteral("/AcroRd32.exe");
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut off" : "failed");
        QTemporaryDir dir;
        writeTwoPagePdf(dir.filePath(QStringLiteral("invoice.pdf")));
        // The reader the registry names runs the real one under a limit that
        // only the print of the two pages passes.
        QDir(dir.path()).mkpath("limited");
        const QString limited = writeTestFile(dir, "limited/AcroRd32.exe",
                                              QStringLiteral("#!/bin/sh\n%1exec prlimit --fsize=20000 \"%2\" \"$@\"\n")
                                                  .arg(cut ? "" : "trap '' XFSZ\n", reader)
                                                  .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(limited, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), {"invoice.pdf", "Office"}, dir, dir.path(),
                                        readerInstalled(dir, dir.filePath("limited")));
        EXPECT_EQ(5, run.exitCode) << run.output.toStdString();
        ASSERT_EQ(1, run.boxes.size());
        EXPECT_TRUE(run.boxes[0]["text"].toString().startsWith(QStringLiteral("Printing file %1 on printer Office failed (%2).").arg(dir.filePath("invoice.pdf")).arg(cut ? -1 : 5)))
            << run.boxes[0]["text"].toString().toStdString();
        QStringList left = QDir(dir.filePath("printed/Office")).entryList(QDir::Files | QDir::Hidden);
        // Only where the file system cannot write a file without a name may a
        // cut print leave its hidden part behind.
        if (cut)
            left = left.filter(QRegularExpression(QStringLiteral("^[^.]")));
        EXPECT_EQ(QStringList(), left);
    }
}

} // namespace

#endif
