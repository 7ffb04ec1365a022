/*
 * Takes the command line of a print run apart, checks the file and prints it, either with Acrobat
 * Reader or through the shell. run() turns the arguments into file, printer, version and debug
 * switch. print() then refuses unsuitable files and asks findReader() for a program; an empty
 * answer leads to printWithShell(), a path to printWithReader(). Each step returns an exit code
 * that run() hands back to its caller. Problems go through showMessage(), which also writes to the
 * debug log once print() has named it.
 */
#include "pdfprintjob.h"

#include <platform/registry.h>
#include <platform/shellapi.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTextCodec>

#include <exception>

namespace {

// How long a silent print may take before the reader counts as hung.
constexpr int kReaderTimeoutMs = 120000;
// The largest file handed to the reader: a print job of the ERP system is far
// smaller, and the reader would take minutes over a file this size.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

QString usageText()
{
    return QStringLiteral("Arguments:\r\nName.pdf (Name of file to be printed)\r\nName.pdf printer\r\n"
                          "Name.pdf printer version (e.g. 10)\r\nName.pdf printer version 1 (debug mode)");
}

// Takes the path by value because replace() changes the string in place: "C:\Reader\x.exe" comes
// back as "C:/Reader/x.exe".
QString localPath(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// The program path only feeds the title and text of the message boxes. The arguments must come
// without it, since run() reads the file name at index 0.
PdfPrintJob::PdfPrintJob(const s3String& programPath, const QStringList& arguments)
    : m_programPath(programPath), m_arguments(arguments)
{
}

// Expects one to four arguments in fixed order: file, printer, version, debug switch. The debug
// switch has to be known before print() is called, because print() names the log file from it.
int PdfPrintJob::run()
{
    try {
        if (m_arguments.isEmpty()) {
            showMessage(QStringLiteral("Too few arguments (min. %1)").arg(1));
            return ExitArguments;
        }
        if (m_arguments.size() > 4) {
            showMessage(QStringLiteral("Too many arguments (max. %1)").arg(4));
            return ExitArguments;
        }
        const QString first = m_arguments.at(0);
        // A call for help ends with code 0, the same as a successful print.
        if (first == QLatin1String("?") || first == QLatin1String("/?")) {
            showMessage(usageText());
            return ExitPrinted;
        }
        // A missing second argument gives an empty string, and an empty printer name later selects
        // the print dialog instead of a silent print.
        const s3String printer = m_arguments.value(1);
        // "0" stands for no particular version. The third argument replaces it only if it reads as
        // a number, and is then kept as text: "10" stays "10", while "abc" leaves "0".
        s3String version = "0";
        if (m_arguments.size() >= 3) {
            bool ok = false;
            m_arguments.at(2).toDouble(&ok);
            if (ok)
                version = m_arguments.at(2);
        }
        if (m_arguments.size() == 4) {
            const QString debug = m_arguments.at(3);
            // The comparison is case-sensitive: "J" turns the log on, "j" does not.
            m_debug = debug == QLatin1String("1") || debug == QLatin1String("J") || debug == QLatin1String("Y");
        }
        // print() catches exceptions of its own work. The handler below takes those of the
        // argument handling and any that leave print()'s handler.
        return print(first, printer, version);
    } catch (const std::exception& e) {
        showMessage(QString::fromLocal8Bit(e.what()));
        return ExitPrintFailed;
    }
}

// The checks run from cheap to specific, and the first that fails decides the exit code. No
// program is looked for until all of them have passed.
int PdfPrintJob::print(const s3String& fileArgument, const s3String& printer, const s3String& givenVersion)
{
    try {
        const QFileInfo info(fileArgument);
        if (!info.exists() || info.isDir()) {
            showMessage(QStringLiteral("File [%1] not found.").arg(fileArgument));
            return ExitFileNotFound;
        }
        if (info.suffix().toLower() != QLatin1String("pdf")) {
            showMessage(QStringLiteral("File [%1] needs to end with .pdf.").arg(fileArgument));
            return ExitNotPdf;
        }
        // The debug log is named only once the file is known to be a PDF, so
        // it can never be the file to print nor replace a file of another kind.
        if (m_debug) {
            const QString absolute = info.absoluteFilePath();
            // Only the suffix is cut off, so "/jobs/Bill.PDF" gives "/jobs/Bill.log". Removing an
            // old log makes the file hold this run alone, as writeDebugLog() only appends.
            m_debugLogPath = absolute.left(absolute.size() - info.suffix().size()) + QStringLiteral("log");
            QFile::remove(m_debugLogPath);
        }
        // Only a regular file goes to the reader: a FIFO or a device would hold
        // it (and this program, waiting for it) for ever.
        if (!info.isFile()) {
            showMessage(QStringLiteral("File [%1] is not a regular file.").arg(fileArgument));
            return ExitNotRegular;
        }
        if (info.size() > kMaxFileBytes) {
            showMessage(QStringLiteral("File [%1] is larger than %2 MiB.").arg(fileArgument).arg(kMaxFileBytes / (1024 * 1024)));
            return ExitTooLarge;
        }
        s3String version = givenVersion;
        // The registry key is built with a dotted version: "10" becomes "10.0", while "10.1" and
        // the placeholder "0" stay as they are.
        if (version != QLatin1String("0") && !version.endsWith(QLatin1String(".0")) && !version.contains(QLatin1Char('.')))
            version += QStringLiteral(".0");
        // The path must be absolute: printWithReader() may start the reader in the file's own
        // folder, where a relative "jobs/a.pdf" would be looked for as "jobs/jobs/a.pdf".
        const s3String file = info.absoluteFilePath();
        const s3String readerPath = findReader(file, version);
        return readerPath.isEmpty() ? printWithShell(printer, file) : printWithReader(printer, file, readerPath);
    } catch (const std::exception& e) {
        showMessage(QString::fromLocal8Bit(e.what()));
        return ExitPrintFailed;
    }
}

// Looks under the requested version first and under the general App Paths entry next, each time in
// the machine's registry before the user's. A version that is not found therefore falls back to
// whichever reader is registered. An empty result means that no usable reader exists and the user
// has been told.
s3String PdfPrintJob::findReader(const s3String& file, const s3String& version)
{
    s3String path;
    const bool hasVersion = version != QLatin1String("0");
    if (hasVersion) {
        const QString key = QStringLiteral("Software\\Windows\\Adobe\\Acrobat Reader\\") + version;
        path = readRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, "Installpath", s3String());
        if (path.isEmpty())
            path = readRegistryValue(QStringLiteral("HKEY_CURRENT_USER\\") + key, "Installpath", s3String());
        if (path.isEmpty() && m_debug)
            writeDebugLog(QStringLiteral("version of command line arg. (%1) not found").arg(version));
    }
    if (path.isEmpty()) {
        const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe");
        path = readRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, "Path", s3String());
        if (path.isEmpty())
            path = readRegistryValue(QStringLiteral("HKEY_CURRENT_USER\\") + key, "Path", s3String());
    }
    // The registry value is a folder, with or without a closing backslash: "C:\Reader" and
    // "C:\Reader\" both give "C:\Reader\AcroRd32.exe".
    if (!path.isEmpty()) {
        if (!path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('\\');
        path += QStringLiteral("AcroRd32.exe");
    }
    const QFileInfo reader(localPath(path));
    // A registry entry can outlive the program it names, so the file itself has to exist too.
    if (path.isEmpty() || !reader.exists() || reader.isDir()) {
        if (hasVersion)
            showMessage(QStringLiteral("Acrobat Version %1  is not installed. Default version is used for printing file %2")
                            .arg(version, file));
        else
            showMessage(QStringLiteral("Acrobat is not installed. Default action is used for printing file %1").arg(file));
        return s3String();
    }
    return reader.absoluteFilePath();
}

int PdfPrintJob::printWithReader(const s3String& printer, const s3String& file, const s3String& readerPath)
{
    // The file comes before the printer name. Each list entry reaches the reader as one argument,
    // so names with spaces need no quotes here.
    QStringList arguments = printer.isEmpty() ? QStringList{"/p", "/s", "/o"} : QStringList{"/t", "/h", "/s", "/o"};
    arguments << file;
    if (!printer.isEmpty())
        arguments << printer;
    if (m_debug)
        writeDebugLog(QStringLiteral("Programm call: %1 %2").arg(readerPath, arguments.join(QLatin1Char(' '))));
    if (printer.isEmpty()) {
        // The reader stays open with its print dialog after this program ends.
        if (!QProcess::startDetached(readerPath, arguments, QFileInfo(file).absolutePath())) {
            showMessage(QStringLiteral("Couldn't start %1").arg(readerPath));
            return ExitReaderFailed;
        }
        return ExitPrinted;
    }
    // The reader is given the time a long print job needs; one that has not
    // ended by then is stopped and the print reported as failed, never as done.
    QProcess reader;
    reader.start(readerPath, arguments);
    if (!reader.waitForStarted()) {
        showMessage(QStringLiteral("Couldn't start %1").arg(readerPath));
        return ExitReaderFailed;
    }
    if (!reader.waitForFinished(kReaderTimeoutMs)) {
        reader.kill();
        // kill() does not wait for the end, so the process is waited for before the box is shown.
        reader.waitForFinished();
        showMessage(QStringLiteral("Printing file %1 on printer %2 did not finish in time.").arg(file, printer));
        return ExitReaderTimedOut;
    }
    // A crash and a non-zero exit code both count as failure. The message shows the reader's own
    // code, or -1 after a crash.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        showMessage(QStringLiteral("Printing file %1 on printer %2 failed (%3).")
                        .arg(file, printer)
                        .arg(reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1));
        return ExitReaderFailed;
    }
    return ExitPrinted;
}

int PdfPrintJob::printWithShell(const s3String& printer, const s3String& file)
{
    // The wide strings are named variables because the pointers from c_str() must stay valid
    // during the call.
    const std::wstring wideFile = file.toStdWString();
    const std::wstring widePrinter = printer.toStdWString();
    HINSTANCE result = printer.isEmpty()
                           ? ShellExecuteW(nullptr, L"", wideFile.c_str(), nullptr, nullptr, 5 /* SW_SHOW */)
                           : ShellExecuteW(nullptr, L"printto", wideFile.c_str(), widePrinter.c_str(), nullptr,
                                           0 /* SW_HIDE */);
    // ShellExecuteW returns a number dressed as a handle, and values above 32 mean success. That
    // says the action was started, not that the page has been printed. On failure no box appears;
    // the caller sees only the exit code.
    if (reinterpret_cast<quintptr>(result) > 32)
        return ExitPrinted;
    if (m_debug)
        writeDebugLog(QStringLiteral("Programm call: %1 Arguments: %2 with shell execute")
                          .arg(file, m_arguments.join(QLatin1Char(' '))));
    return ExitPrintFailed;
}

// Blocks until the box is closed, and only then logs the text, without the program call that the
// box adds.
void PdfPrintJob::showMessage(const s3String& text)
{
    const QString call = QStringLiteral("Program call was: %1 %2").arg(m_programPath, m_arguments.join(QLatin1Char(' ')));
    QMessageBox box(QMessageBox::NoIcon, QFileInfo(m_programPath).completeBaseName(),
                    text + QStringLiteral("\r\n\r\n") + call, QMessageBox::Ok);
    box.exec();
    if (m_debug)
        writeDebugLog(text);
}

// Does nothing until print() has named the log, so messages about wrong arguments or a missing
// file appear only in their box. A log that cannot be opened is skipped without notice.
void PdfPrintJob::writeDebugLog(const s3String& text)
{
    if (m_debugLogPath.isEmpty())
        return;
    QFile file(m_debugLogPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextCodec* codec = QTextCodec::codecForName("windows-1252");
    file.write(codec->fromUnicode(text + QStringLiteral("\r\n")));
}

// A missing key and a missing value both give the default. findReader() passes an empty one and
// takes an empty result as the sign to try the next place.
s3String PdfPrintJob::readRegistryValue(const s3String& key, const s3String& name, const s3String& defaultValue)
{
    const auto settings = RegOpenKeySettings(key);
    if (!settings)
        return defaultValue;
    return settings->value(name, defaultValue).toString();
}
