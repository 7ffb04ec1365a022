// The failing process's half of the fatal path. A crash may come while this
// process holds any lock (malloc's, a Qt mutex, the trace's), so the failing
// thread only does what is async-signal-safe: it fills a fixed record,
// starts the reporter program (clone and exec) with a path and arguments
// prepared at start, writes the record into a pipe and waits. A helper thread, started beforehand, adds
// what only this process knows (session, rings, open screens) in the
// ordinary way; the reporter waits for it only for a while.

#include "s3crashrecord.h"

#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3crashcontext.h>
#include <core/s3crashreporter.h>
#include <core/s3errorreport.h>
#include <core/s3logfilestream.h>
#include <core/s3messagedictionary.h>
#include <core/s3recentevents.h>
#include <core/s3session.h>
#include <core/s3systemqueries.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <QApplication>
#include <QDataStream>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int reporterFd = 3;

struct Prepared
{
    char path[4096] = {};
    char name[256] = {};
    char* argv[2] = {};
    int wake[2] = {-1, -1};
    // The reporter's first instructions run on a stack of their own: the
    // failing thread may be on its signal stack, which must stay untouched.
    alignas(16) char childStack[16 * 1024] = {};
};

Prepared prepared;
s3CrashRecord theRecord;
std::atomic<pid_t> owner{0};
std::atomic<pid_t> helperTid{0};
// The pipe to the reporter once the owner has started it; the helper writes here.
std::atomic<int> reporterPipe{-1};
// The report's place in two copies: a note fills the one not in use and then
// switches to it, so a thread that fails in the middle of a note still hands
// over the whole earlier one.
s3CrashReportPlace places[2];
std::atomic<int> currentPlace{0};
std::mutex noting;

pid_t currentTid()
{
    return pid_t(syscall(SYS_gettid));
}

void writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= size_t(written);
    }
}

void say(const char* text)
{
    writeAll(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void parkForever()
{
    for (;;)
        pause();
}

// Runs in the new process, sharing this one's memory until exec: only
// system calls on data prepared beforehand.
__attribute__((no_sanitize("address"))) int startReporter(void* readEnd)
{
    const int fd = *static_cast<const int*>(readEnd);
    if (fd == reporterFd)
        fcntl(reporterFd, F_SETFD, 0);
    else
        dup2(fd, reporterFd);
    execve(prepared.path, prepared.argv, environ);
    _exit(127);
}

// What the owner could not hand over: said on stderr, the process ends with -1.
[[noreturn]] void endWithoutReporter()
{
    say("\nFatal error: the crash reporter could not be started; no error report was written.\n");
    if (theRecord.text[0]) {
        say(theRecord.text);
        say("\n");
    }
    _exit(255);
}

void sendFacts(int fd, const QByteArray& facts)
{
    const quint32 size = quint32(facts.size());
    writeAll(fd, &size, sizeof(size));
    writeAll(fd, facts.constData(), facts.size());
}

// The location line the fatal path shows and records.
s3String location()
{
    return s3FatalLocation(theRecord.errorNumber, QString::fromUtf8(theRecord.file), theRecord.line,
                           QString::fromUtf8(theRecord.function));
}

// The file of the open error log, which takes critical boxes instead of the screen.
s3String errorLogFileName()
{
    const QStringList logs = s3LogFileStream::listOpen().split(QLatin1Char('\n'));
    for (const QString& line : logs) {
        if (line.startsWith(QLatin1String("error ")))
            return line.mid(6);
    }
    return s3String();
}

// Everything the report and the box need that lives only in this process.
QByteArray processFacts()
{
    QVariantMap facts;
    const s3String title = s3ForegroundTitle();
    if (!title.isEmpty())
        s3ActiveWindowTitle() = title.left(79);

    // The fatal path's own line in the services ring, then the rings frozen.
    s3SetReportInProgress(false);
    s3RecordFatalEntry(location());
    s3SetReportInProgress(true);

    facts.insert(s3crash::keyHead, s3ErrorReportHead());
    facts.insert(s3crash::keyEvents, s3ErrorReportEvents());
    QVariantMap texts;
    for (int number : s3crash::messageNumbers())
        texts.insert(QString::number(number), s3GetMessageText(number));
    texts.insert(QString::number(theRecord.errorNumber), s3GetMessageText(theRecord.errorNumber));
    facts.insert(s3crash::keyMessages, texts);
    facts.insert(s3crash::keyBoxTitle, s3BasicBox::defaultTitle());
    facts.insert(s3crash::keyErrorLog, errorLogFileName());
    facts.insert(s3crash::keyHostName, s3GetHostName());

    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << facts;
    return bytes;
}

void helperMain(int wakeFd)
{
    helperTid = currentTid();
    // A reporter that is gone makes the write fail instead of ending the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    char byte = 0;
    while (read(wakeFd, &byte, 1) != 1) {
        if (errno != EINTR)
            return;
    }
    QByteArray facts;
    try {
        facts = processFacts();
    } catch (...) {
        facts.clear(); // the reporter goes on without them
    }
    sendFacts(reporterPipe.load(), facts);
    parkForever();
}

} // namespace

namespace s3crash {

const char* const keyHead = "head";
const char* const keyEvents = "events";
const char* const keyMessages = "messages";
const char* const keyBoxTitle = "boxTitle";
const char* const keyErrorLog = "errorLog";
const char* const keyHostName = "hostName";

const QVector<int>& messageNumbers()
{
    // The box, the foreign-module message, the guard of the writer and the
    // box title.
    static const QVector<int>* numbers = new QVector<int>{
        2175, 1132, 1133, 2550, 4416, 1123, 329, 9231, 9232, 9234, 9235, 9236, 9237, 9238, 9239,
        9240, 6271, 3748, 2187, 890};
    return *numbers;
}

s3CrashRecord& record()
{
    return theRecord;
}

void copyText(char* target, size_t size, const char* source)
{
    size_t i = 0;
    for (; source && source[i] && i + 1 < size; ++i)
        target[i] = source[i];
    // Never end inside a UTF-8 sequence.
    while (i > 0 && i + 1 >= size && (static_cast<unsigned char>(target[i - 1]) & 0xC0) == 0x80)
        --i;
    if (i > 0 && i + 1 >= size && (static_cast<unsigned char>(target[i - 1]) & 0xC0) == 0xC0)
        --i;
    target[i] = '\0';
}

bool enterFatalPath()
{
    const pid_t self = currentTid();
    pid_t expected = 0;
    if (owner.compare_exchange_strong(expected, self))
        return true;
    if (expected == self) {
        say("\nFatal error while a fatal error is being reported.\n");
        _exit(255);
    }
    if (self == helperTid.load()) {
        // The helper failed while gathering its facts: the reporter goes on
        // without them at once instead of waiting.
        const int fd = reporterPipe.load();
        if (fd >= 0)
            sendFacts(fd, QByteArray());
    }
    parkForever();
}

void fillCommonFields(int lastError)
{
    s3CrashRecord& r = theRecord;
    r.pid = getpid();
    r.tid = currentTid();
    r.lastError = lastError;
    r.moduleDepth = s3ModuleDepthOverride();
    const s3TestFlagSet* flags = glob::testFlags();
    r.autotest = flags->contains(199);
    r.alwaysReport = flags->contains(370);
    r.widgetApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    r.hasContext = s3CopySavedContext(&r.context, sizeof(r.context));
    r.place = places[currentPlace.load(std::memory_order_acquire)];
    s3SetReportInProgress(true);
}

void handOver()
{
    if (!prepared.path[0] || prepared.wake[1] < 0)
        endWithoutReporter();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        endWithoutReporter();

    // No signal may run in the child before exec: it shares this memory. The
    // signals stay blocked here too: a reporter that is gone makes writes fail
    // instead of ending this process.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    const pid_t child = clone(startReporter, prepared.childStack + sizeof(prepared.childStack),
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &fds[0]);
    close(fds[0]);
    if (child < 0)
        endWithoutReporter();

    // Where only a debugger may read a process, the reporter may read this one.
    prctl(PR_SET_PTRACER, child, 0, 0, 0);
    writeAll(fds[1], &theRecord, sizeof(theRecord));
    reporterPipe = fds[1];
    const char wake = 1;
    writeAll(prepared.wake[1], &wake, 1);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            status = 0;
            break;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        endWithoutReporter();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        _exit(1);
    if (!WIFEXITED(status))
        say("\nFatal error: the crash reporter failed; the error report may be missing.\n");
    _exit(255);
}

} // namespace s3crash

namespace {

void noteText(char* target, size_t size, const s3String& text)
{
    const QByteArray bytes = text.toUtf8();
    if (size_t(bytes.size()) >= size) {
        target[0] = '\0';
        return;
    }
    std::memcpy(target, bytes.constData(), size_t(bytes.size()) + 1);
}

} // namespace

void s3NoteErrorReportPlace()
{
    const s3ErrorReportPlace place = s3CurrentErrorReportPlace();
    const s3String tempDir = glob_file_tempDir;
    const std::lock_guard<std::mutex> lock(noting);
    const int next = 1 - currentPlace.load(std::memory_order_relaxed);
    s3CrashReportPlace& target = places[next];
    noteText(target.settingsDir, sizeof(target.settingsDir), place.settingsDir);
    noteText(target.serverHostName, sizeof(target.serverHostName), place.serverHostName);
    noteText(target.clientDir, sizeof(target.clientDir), place.clientDir);
    noteText(target.tempDir, sizeof(target.tempDir), tempDir);
    target.fetchable = place.fetchable;
    currentPlace.store(next, std::memory_order_release);
}

void s3PrepareCrashReporter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Created now: the failing thread must not allocate.
        glob::testFlags();
        s3NoteErrorReportPlace();
        s3String path = qEnvironmentVariable("WINVYX_CRASH_REPORTER");
        if (path.isEmpty()) {
            const QFileInfo self(QStringLiteral("/proc/self/exe"));
            path = QFileInfo(self.symLinkTarget()).absolutePath() + QStringLiteral("/winvyxcrash");
        }
        s3crash::copyText(prepared.path, sizeof(prepared.path), QFile::encodeName(path).constData());
        // The reporter speaks for this program: it carries the program's name.
        s3crash::copyText(prepared.name, sizeof(prepared.name), program_invocation_short_name);
        prepared.argv[0] = prepared.name;
        prepared.argv[1] = nullptr;
        if (pipe2(prepared.wake, O_CLOEXEC) != 0)
            return;
        std::thread(helperMain, prepared.wake[0]).detach();
    });
}
