/*
 * Starts Unix processes behind Windows process calls and walks a list of the running ones.
 * CreateProcessW splits the command line into words, launches the program and files a record under
 * a new handle; WaitForSingleObject and GetExitCodeProcess look the record up and collect the
 * child's status into it, and CloseHandle drops it. Process and snapshot handles come from one
 * counter, and the tables and that counter are guarded by tableMutex. Snapshots hold process ids
 * taken from /proc once and then stepped through.
 */
#include <platform/errhandlingapi.h>
#include <platform/process.h>

#include "file/file.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// exitCode means something only once ended is true; ended also keeps a second waitpid from being
// made for a child already collected.
struct ProcessRecord
{
    pid_t pid = 0;
    bool ended = false;
    int exitCode = 0;
};

struct SnapshotRecord
{
    QVector<DWORD> pids;
    int next = 0;
};

// Handles are small numbers that are never used twice.
std::mutex tableMutex;
quintptr nextHandle = 0x100;
QHash<quintptr, std::shared_ptr<ProcessRecord>> processes;
QHash<quintptr, std::shared_ptr<SnapshotRecord>> snapshots;

// Call with tableMutex held: the counter has no lock of its own.
HANDLE newHandle()
{
    return reinterpret_cast<HANDLE>(nextHandle++);
}

std::shared_ptr<ProcessRecord> processOf(HANDLE h)
{
    // The shared pointer keeps the record alive after the lock is gone, even if another thread
    // closes the handle meanwhile. An unknown handle gives null.
    std::lock_guard<std::mutex> lock(tableMutex);
    return processes.value(reinterpret_cast<quintptr>(h));
}

// Splits by the Windows rules: blanks outside quotes end a word, and backslashes are special only
// before a quote. haveWord tells an empty quoted word, which counts, from a run of blanks, which
// does not.
QStringList splitWindowsCommandLine(const QString& line)
{
    QStringList out;
    QString cur;
    bool inQuotes = false, haveWord = false;
    for (int i = 0; i < line.size();) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            int n = 0;
            while (i < line.size() && line.at(i) == QLatin1Char('\\')) {
                ++n;
                ++i;
            }
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                // Before a quote each pair of backslashes gives one, and an odd one left over
                // makes the quote literal. Two backslashes and a quote give one backslash, and the
                // quote then toggles inQuotes on the next pass; three give one backslash and a
                // plain quote.
                cur += QString(n / 2, QLatin1Char('\\'));
                if (n % 2) {
                    cur += QLatin1Char('"');
                    ++i;
                }
            } else {
                cur += QString(n, QLatin1Char('\\'));
            }
            haveWord = true;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            haveWord = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (haveWord)
                out << cur;
            cur.clear();
            haveWord = false;
        } else {
            cur += c;
            haveWord = true;
        }
        ++i;
    }
    if (haveWord)
        out << cur;
    return out;
}

QVector<QByteArray> environmentBlock(LPVOID environment, bool unicode)
{
    QVector<QByteArray> out;
    if (unicode) {
        // The block is a run of zero-terminated strings closed by an empty one, so p steps past
        // each terminator until it meets a zero.
        for (auto* p = static_cast<const wchar_t*>(environment); *p; p += std::wcslen(p) + 1)
            out << QString::fromWCharArray(p).toLocal8Bit();
    } else {
        for (auto* p = static_cast<const char*>(environment); *p; p += std::strlen(p) + 1)
            out << QByteArray(p);
    }
    return out;
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, STARTUPINFOW*, PROCESS_INFORMATION* info)
{
    if (!info || (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QStringList words = commandLine ? splitWindowsCommandLine(QString::fromWCharArray(commandLine))
                                    : QStringList();
    QString program;
    if (applicationName) {
        program = QString::fromWCharArray(applicationName);
        if (words.isEmpty())
            words << program;
    } else {
        if (words.isEmpty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        program = words.first();
    }
    program.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QVector<QByteArray> args;
    for (const QString& w : words)
        args << w.toLocal8Bit();
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until the child is started; the null
    // ends the list for exec.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QVector<QByteArray> envStrings;
    std::vector<char*> envp;
    // A null environment lets the child inherit this process's own.
    char** env = environ;
    if (environment) {
        envStrings = environmentBlock(environment, creationFlags & CREATE_UNICODE_ENVIRONMENT);
        for (QByteArray& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    // The working directory is changed in the child only: chdir before exec.
    QByteArray directory;
    if (currentDirectory)
        directory = QDir::fromNativeSeparators(QString::fromWCharArray(currentDirectory)).toLocal8Bit();
    const QByteArray programBytes = program.toLocal8Bit();

    pid_t pid = 0;
    int rc = 0;
    if (!directory.isEmpty()) {
        // A named program that is missing fails here, as it would on Windows.
        if (programBytes.contains('/') && ::access(programBytes.constData(), X_OK) != 0) {
            SetLastError(DWORD(errno));
            return FALSE;
        }
        pid = ::fork();
        if (pid < 0) {
            SetLastError(DWORD(errno));
            return FALSE;
        }
        // Only the child gets here. It leaves by _exit, so the parent's exit handlers and copied
        // output buffers do not run twice, and a failed chdir or exec shows up later as exit code
        // 127.
        if (pid == 0) {
            if (::chdir(directory.constData()) != 0)
                ::_exit(127);
            ::execvpe(programBytes.constData(), argv.data(), env);
            ::_exit(127);
        }
    } else {
        // Without a directory posix_spawnp does both steps and, like execvpe, searches PATH for a
        // name without a slash.
        rc = ::posix_spawnp(&pid, programBytes.constData(), nullptr, nullptr, argv.data(), env);
        if (rc != 0) {
            SetLastError(DWORD(rc));
            return FALSE;
        }
    }

    auto record = std::make_shared<ProcessRecord>();
    record->pid = pid;
    std::lock_guard<std::mutex> lock(tableMutex);
    const HANDLE h = newHandle();
    processes.insert(reinterpret_cast<quintptr>(h), record);
    info->hProcess = h;
    // The thread handle is a number with no record; it uses up a value so that it differs from the
    // process handle.
    info->hThread = newHandle();
    info->dwProcessId = DWORD(pid);
    info->dwThreadId = DWORD(pid);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const auto record = processOf(handle);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (record->ended)
        return WAIT_OBJECT_0;
    // A finite wait polls about every 5 ms; with INFINITE waitpid blocks instead. A timeout of 0
    // polls once and returns without sleeping, and 3000 allows up to 601 polls.
    for (DWORD elapsed = 0;; elapsed += 5) {
        int status = 0;
        const pid_t r = ::waitpid(record->pid, &status, milliseconds == INFINITE ? 0 : WNOHANG);
        if (r == record->pid) {
            record->ended = true;
            // A child killed by a signal reports 128 plus its number, as shells do: signal 9 gives
            // 137.
            record->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return WAIT_OBJECT_0;
        }
        if (r < 0 && errno != EINTR) {
            SetLastError(DWORD(errno));
            return WAIT_FAILED;
        }
        if (milliseconds != INFINITE) {
            if (elapsed >= milliseconds)
                return WAIT_TIMEOUT;
            ::usleep(5000);
        }
    }
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    const auto record = processOf(process);
    if (!record || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A wait of 0 collects the status if the child has ended, so callers need not wait first.
    if (!record->ended)
        WaitForSingleObject(process, 0);
    *exitCode = record->ended ? DWORD(record->exitCode) : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    const quintptr key = reinterpret_cast<quintptr>(handle);
    std::shared_ptr<ProcessRecord> record;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        record = processes.take(key);
        if (!record) {
            if (snapshots.remove(key))
                return TRUE;
            // Thread handles of started processes carry nothing.
            if (key >= 0x100 && key < nextHandle)
                return TRUE;
            if (w32::closeFile(handle))
                return TRUE;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (!record->ended) {
        // Closing the handle does not end the child. The detached thread waits for it, or it would
        // stay a zombie after exiting; it copies the pid since the record may be gone.
        const pid_t pid = record->pid;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return TRUE;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotRecord>();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const uint pid = e.toUInt(&ok);
        if (ok)
            snapshot->pids << DWORD(pid);
    }
    std::lock_guard<std::mutex> lock(tableMutex);
    const HANDLE h = newHandle();
    snapshots.insert(reinterpret_cast<quintptr>(h), snapshot);
    return h;
}

namespace {
BOOL fillEntry(HANDLE h, PROCESSENTRY32W* entry, bool first)
{
    std::shared_ptr<SnapshotRecord> snapshot;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        snapshot = snapshots.value(reinterpret_cast<quintptr>(h));
    }
    if (!snapshot || !entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (first)
        snapshot->next = 0;
    if (snapshot->next >= snapshot->pids.size())
        return FALSE;
    // dwSize comes from the caller and survives the clearing; the process id is the one other
    // field filled in.
    const DWORD size = entry->dwSize;
    std::memset(entry, 0, sizeof(*entry));
    entry->dwSize = size;
    entry->th32ProcessID = snapshot->pids.at(snapshot->next++);
    return TRUE;
}
} // namespace

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return fillEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return fillEntry(snapshot, entry, false);
}

int winvyxSplitCommandLine(const wchar_t* commandLine, wchar_t*** argv)
{
    const QStringList words = splitWindowsCommandLine(QString::fromWCharArray(commandLine ? commandLine : L""));
    // One slot more than the words, for the null at which winvyxFreeSplitCommandLine stops.
    auto** out = new wchar_t*[words.size() + 1];
    for (int i = 0; i < words.size(); ++i) {
        const std::wstring w = words.at(i).toStdWString();
        out[i] = new wchar_t[w.size() + 1];
        std::wmemcpy(out[i], w.c_str(), w.size() + 1);
    }
    out[words.size()] = nullptr;
    *argv = out;
    return words.size();
}

void winvyxFreeSplitCommandLine(wchar_t** argv)
{
    if (!argv)
        return;
    for (wchar_t** p = argv; *p; ++p)
        delete[] * p;
    delete[] argv;
}
