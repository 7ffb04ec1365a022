#pragma once

#include <core/s3string.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <ostream>

// Lets GoogleTest print Qt strings in failure messages.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const s3String& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);

// Bytes from a hex text such as "00 0a ff" (white space ignored): golden bytes in tests.
QByteArray fromHex(const char* hex);

// Runs the event loop until the condition holds or ms milliseconds have passed;
// returns the condition. With a condition that never holds it pumps events for ms.
// The default bound only ends a wait that failed: it is long enough for a screen
// to open on a machine busy with a parallel build as well as the whole suite.
inline bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The private folder `name` ("dde", "cmdpipe") that the programs of the
// runtime folder `runtime` use, made: <runtime>/winvyx-<name>, or the short
// folder in its place where that path is too long for sockets
// (platform/localpeer.h). A test may put something else in its place.
QString privateFolderOf(const QString& runtime, const QString& name);

// A runtime folder made in `parent` whose path leaves no room for the names of
// sockets in it, however short the temporary folder is: the programs started
// with it meet in the short folder in its place.
QString longRuntimeFolder(const QString& parent);

// The short folders (/tmp/vyx-<uid>/<key>) that stand in for the runtime
// folder `runtime`, found by their link "runtime": those of this test alone,
// whatever other programs keep there meanwhile.
QStringList shortFoldersServing(const QString& runtime);

// Inputs that must never be read whole or waited on: a named pipe with no
// writer at `path`, and a file of `size` bytes whose blocks are never written
// (sparse: the size is there, the disk blocks are not).
bool makeFifo(const QString& path);
bool makeSparseFile(const QString& path, qint64 size);

// Counts the opens of a file (a FIFO a reader must never open, so that a
// writer waiting on it stays waiting), as the kernel tells a watch on it.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString& path);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;
    bool isWatching() const { return m_watch >= 0; }
    // The opens since the last call.
    int opens();

private:
    int m_watch = -1;
};

// Why the web engine cannot run in its sandbox on this machine; empty where it
// can. Chromium refuses its sandbox to root, and builds it of namespaces that
// an ordinary process must be allowed to make (a container may forbid them).
QString webEngineSandboxUnavailable();

// The web engine's sandbox switched off (QTWEBENGINE_DISABLE_SANDBOX) for this
// process and the programs it starts only where the machine cannot give it,
// saying so in the test's output. The web engine's test programs call it
// before the engine starts.
void disableWebEngineSandboxWhereUnavailable();

// The connection set-up bound of tests against the stand-in server that do not
// test the bound itself: a set-up that hangs still fails within waitFor's default
// bound, and an instrumented build on a busy machine is not cut off.
constexpr int kServerSetUpTestMs = 8000;

// The test flags a test relies on: exactly these (and 191, assertions throw)
// for the scope, whatever flags the run has on; the set as it was afterwards.
class TestFlagsScope
{
public:
    explicit TestFlagsScope(std::initializer_list<int> flags = {}) : m_saved(*glob::testFlags())
    {
        glob::testFlags()->clear();
        glob::testFlags()->insert(191);
        for (int f : flags)
            glob::testFlags()->insert(f);
    }
    ~TestFlagsScope() { *glob::testFlags() = m_saved; }
    TestFlagsScope(const TestFlagsScope&) = delete;
    TestFlagsScope& operator=(const TestFlagsScope&) = delete;

private:
    s3TestFlagSet m_saved;
};

// The run's temporary folder (cache, var) for one test: begin() makes a fresh
// one, end() removes it and puts back the one before, so that no test finds
// the files another left there.
class TestTempDir
{
public:
    TestTempDir() = default;
    ~TestTempDir() { end(); }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;
    bool begin(s3String* error)
    {
        end();
        m_before = glob_file_tempDir;
        glob_file_tempDir.clear();
        m_begun = true;
        return s3TempDirCreate(error);
    }
    void end()
    {
        if (!m_begun)
            return;
        m_begun = false;
        s3TempDirRemove();
        glob_file_tempDir = m_before;
    }

private:
    bool m_begun = false;
    s3String m_before;
};
