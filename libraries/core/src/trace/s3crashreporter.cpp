// The crash reporter's half of the fatal path: it runs as a process of its
// own, started by the failing process, so nothing the failing process holds
// can stop it. It names and locates the failure from the failing process's
// registers and stack, shows the critical box and writes the error report.

#include "s3crashrecord.h"

#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3beeperror.h>
#include <core/s3crashcontext.h>
#include <core/s3crashreporter.h>
#include <core/s3errorreport.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3recentevents.h>
#include <core/s3systemqueries.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <platform/errhandlingapi.h>

#include <QApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopedPointer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int recordFd = 3;
constexpr quint32 cppExceptionCode = 0xE06D7363;
// How long the failing process's helper may take to tell what it knows; a
// helper held up by a lock of the failing process is not waited for longer.
constexpr int factsWaitMs = 5000;
constexpr int maxFactsSize = 64 * 1024 * 1024;

struct Report
{
    s3CrashRecord record;
    QVariantMap facts;
    bool haveFacts = false;
};

Report* report = nullptr;

bool readAll(int fd, void* buffer, size_t size, const QDeadlineTimer& deadline)
{
    char* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        pollfd poller{fd, POLLIN, 0};
        const int ready = poll(&poller, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

bool readFacts(QVariantMap* facts)
{
    const QDeadlineTimer deadline(factsWaitMs);
    quint32 size = 0;
    if (!readAll(recordFd, &size, sizeof(size), deadline) || size == 0 || size > maxFactsSize)
        return false;
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (!readAll(recordFd, bytes.data(), size, deadline))
        return false;
    QDataStream stream(bytes);
    stream >> *facts;
    return stream.status() == QDataStream::Ok;
}

s3String fact(const char* key)
{
    return report ? report->facts.value(QLatin1String(key)).toString() : s3String();
}

// The failing program's arguments, when it could not tell them itself.
QStringList commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0')) {
        if (!argument.isEmpty())
            arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

// What the report shows of the failing process when its helper did not answer.
s3String headWithoutFacts()
{
    s3SetProgramArguments(commandLineOf(s3CrashTargetPid()));
    return s3ErrorReportHead();
}

s3String eventsWithoutFacts()
{
    const s3String dashes(90, QLatin1Char('-'));
    return QStringLiteral("The program did not tell its recent services, messages and open screens.\n") + dashes + QLatin1Char('\n') + dashes + QStringLiteral("\nActiveWindow = \n");
}

s3String lastErrorText(int code)
{
    SetLastError(DWORD(code));
    return s3GetLastErrorText();
}

void appendToErrorLog(const s3String& path, const s3String& text)
{
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    s3String line = QStringLiteral("s3BasicBox::show(): ") + text + QLatin1Char('\n');
    line.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    log.write(line.toUtf8());
}

template <size_t size>
s3String noteOf(const char (&field)[size])
{
    return QString::fromUtf8(field, int(qstrnlen(field, size)));
}

// Where the failing process would have written its report. It noted the
// place beforehand, so this holds even when its helper could not answer.
s3ErrorReportTarget reportTarget()
{
    const s3CrashReportPlace& noted = report->record.place;
    s3ErrorReportPlace place;
    place.settingsDir = noteOf(noted.settingsDir);
    place.serverHostName = noteOf(noted.serverHostName);
    place.clientDir = noteOf(noted.clientDir);
    place.fetchable = noted.fetchable != 0;
    return {s3ErrorReportPath(place, true), place.clientDir};
}

int runReport()
{
    const s3CrashRecord& record = report->record;
    const s3String file = QString::fromUtf8(record.file);
    switch (record.kind) {
    case s3CrashRecord::Signal:
        return s3ReportException(s3ExceptionCodeOfSignal(record.signalNumber, record.signalCode),
                                 s3SignalExceptionName(record.signalNumber, record.signalCode), file, record.line);
    case s3CrashRecord::Exception:
        return s3ReportException(cppExceptionCode, QString::fromUtf8(record.text), file, record.line);
    default:
        return s3FinishFatalError(record.errorNumber, QString::fromUtf8(record.text), file, record.line,
                                  QString::fromUtf8(record.function));
    }
}

} // namespace

void s3ShowReporterBox(const s3String& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!report || report->record.autotest)
        return;
    const s3String errorLog = fact(s3crash::keyErrorLog);
    if (!errorLog.isEmpty()) {
        appendToErrorLog(errorLog, text);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Without a desktop nobody could close the box, and the report is written
    // only after it: the text on the error output is all there is to show.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const s3String title = report->haveFacts ? fact(s3crash::keyBoxTitle) : s3BasicBox::defaultTitle();
    s3BasicBox::show(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton, true);
}

void s3RemoveReportedTempDir()
{
    if (!report)
        return;
    const s3String dir = noteOf(report->record.place.tempDir);
    if (dir.isEmpty())
        return;
    glob_file_tempDir = dir;
    s3TempDirRemove();
}

int s3FinishFatalError(int errorNumber, const s3String& text, const s3String& file, int line,
                       const s3String& function)
{
    const s3CrashRecord& record = report->record;
    const s3String where = s3FatalLocation(errorNumber, file, line, function);
    s3String& errorText = s3FatalErrorText();
    errorText += QStringLiteral("\n%1\n%2\n%3\nGetLastError(): %4 txt=%5\n")
                     .arg(text, s3GetMessageText(errorNumber), where, QString::number(record.lastError),
                          lastErrorText(record.lastError));

    const bool autotest = record.autotest;
    s3String box = s3GetMessageText(2175) + "\n\n" + s3GetMessageText(1132) + " " + s3GetMessageText(1133) + "\n" + s3GetMessageText(2550) + "\n\n" + s3GetMessageText(4416) + ":" + "\n" + text + "\n" + (autotest ? s3String("Fehlernummer -") + QString::number(errorNumber) : where) + "\n\n";
    if (!autotest && s3HasSavedContext())
        box += s3RegisterDump() + "\n" + s3BoxMemoryLines();
    s3BeepError(true);
    s3ShowReporterBox(box);

    const s3String head = report->haveFacts ? fact(s3crash::keyHead) : headWithoutFacts();
    const s3String events = report->haveFacts ? fact(s3crash::keyEvents) : eventsWithoutFacts();
    const s3String reportText = head + errorText + QLatin1Char('\n') + events + s3ErrorReportMachine();
    s3WriteErrorReportGuarded(reportText, reportTarget());
    s3RemoveReportedTempDir();
    return 255;
}

int s3RunCrashReporter(int argc, char** argv)
{
    // The failing thread blocked every signal before it started us.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Symbols come from this machine only: no download while a user waits.
    qunsetenv("DEBUGINFOD_URLS");

    static Report theReport;
    report = &theReport;
    if (!readAll(recordFd, &theReport.record, sizeof(theReport.record), QDeadlineTimer(factsWaitMs)) || theReport.record.magic != s3CrashRecord::magicValue || theReport.record.size != sizeof(s3CrashRecord)) {
        std::fputs("winvyxcrash: no failure to report\n", stderr);
        return 255;
    }
    const s3CrashRecord& record = theReport.record;
    // Our own failed checks throw, and the report's guard takes them.
    glob::testFlags()->insert(191);
    if (record.autotest)
        glob::testFlags()->insert(199);
    if (record.alwaysReport)
        glob::testFlags()->insert(370);
    s3SetCrashTarget(record.pid, record.tid);
    if (record.hasContext)
        s3SaveSignalContext(&record.context);
    s3SetModuleDepthOverride(record.moduleDepth);

    QScopedPointer<QCoreApplication> app;
    if (record.widgetApplication && !record.autotest)
        app.reset(new QApplication(argc, argv));
    else
        app.reset(new QCoreApplication(argc, argv));

    theReport.haveFacts = readFacts(&theReport.facts);
    if (theReport.haveFacts) {
        QHash<int, s3String> texts;
        const QVariantMap messages = theReport.facts.value(QLatin1String(s3crash::keyMessages)).toMap();
        for (auto it = messages.constBegin(); it != messages.constEnd(); ++it)
            texts.insert(it.key().toInt(), it.value().toString());
        s3SetHandedOverMessageTexts(texts);
        s3SetHostName(fact(s3crash::keyHostName));
    } else {
        s3String ignored;
        s3LoadMessageDictionary(&ignored);
    }
    try {
        return runReport();
    } catch (...) {
        try {
            s3ShowReporterBox(s3GetMessageText(3748));
        } catch (...) {
        }
        return 255;
    }
}
