/*
 * Checks the trace from s3TestausProxy::write to its three outputs: the callback, the trace file
 * (flag 55) and the debugger (flag 202); flag 96 adds the time. Writes in the main thread go
 * straight to the outputs, while those of other threads wait in a queue until a flush event or the
 * next write in the main thread. A thread that writes a piece without a line end holds the line
 * until it ends the line or itself ends. The proxy, the flags and the log named "testaus" are
 * shared by the whole process, so the fixture resets them around each test.
 */
#include <core/s3logfilestream.h>
#include <core/s3qeventprotocol.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/debugapi.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>

namespace {

// One call of the callback. A line can arrive as several pieces, and endOfLine marks the last of
// them.
struct Piece
{
    s3String text;
    bool endOfLine;
    bool inMainThread;
};

// Global because the callback is a plain function. It has no lock: outputs run in the main thread,
// and the tests read the list there too.
QList<Piece> g_pieces;
QStringList g_debugger;

void capture(const s3String& text, bool endOfLine)
{
    // The thread is noted during the call, since it cannot be found out afterwards. The
    // application object lives in the main thread.
    g_pieces.append({text, endOfLine, QThread::currentThread() == qApp->thread()});
}

void captureDebugger(LPCWSTR text)
{
    g_debugger << QString::fromWCharArray(text);
}

// Every case starts with the trace off and leaves it off, with the flags and
// the trace file name as they were.
class s3TestausProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedFlags = *glob::testFlags();
        QCoreApplication::sendPostedEvents(); // what earlier tests left queued goes nowhere here
        // Switches off the file, the time prefix and the debugger; a test turns on what it needs.
        for (int flag : {55, 96, 202})
            glob::testFlags()->remove(flag);
        // A file name takes effect only while the log is closed, so one left open would keep
        // writing to its old file.
        s3LogFileStream::close(s3String("testaus"));
        g_pieces.clear();
        g_debugger.clear();
        m_previousSink = setDebugOutputSink(&captureDebugger);
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        // Events still queued are delivered while the callback and the sink of this test are in
        // place, so that they do not turn up in the next test.
        QCoreApplication::sendPostedEvents();
        proxy()->setCallback(nullptr);
        setDebugOutputSink(m_previousSink);
        s3LogFileStream::close(s3String("testaus"));
        // Has to follow the close, as an open log keeps its file, and has to precede the restoring
        // of the flags, as naming a file switches flag 55 on.
        proxy()->setFileName(s3String("testaus.txt"));
        *glob::testFlags() = m_savedFlags;
    }

    static s3TestausProxy* proxy() { return s3TestausProxy::instance(); }

    s3String tracePath() const { return m_dir.filePath(QStringLiteral("testaus.txt")); }

    // Closes the log first, so that all of it is in the file. The next write would open the file
    // anew and empty it, so this belongs after the last write of interest. The text "<missing>"
    // tells a file that cannot be opened from an empty one.
    QByteArray traceBytes()
    {
        s3LogFileStream::close(s3String("testaus"));
        QFile file(tracePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;

private:
    s3TestFlagSet m_savedFlags;
    DebugOutputSink m_previousSink = nullptr;
};

} // namespace

TEST_F(s3TestausProxyTest, TraceFileIsUtf16LeWithBomAndCrLf)
{
    proxy()->setFileName(tracePath());
    // Naming a file is enough to start the file trace; the test never sets the flag itself.
    EXPECT_TRUE(glob::testFlags()->contains(55));
    proxy()->write(s3String("Zeile 1"));
    // Has no line end, so the next text continues the line and only one 0d 00 0a 00 follows both.
    proxy()->write(s3String("A"), false);
    proxy()->write(QString::fromUtf8("\xc3\xa4\xe2\x82\xac"), true); // ä€
    proxy()->write(s3String("x\ny"));
    // The low byte comes first: the euro sign is U+20AC and is written as ac 20. A \n inside a
    // text becomes \r\n, just like the end of a line.
    EXPECT_EQ(traceBytes(), fromHex("ff fe"
                                    "5a 00 65 00 69 00 6c 00 65 00 20 00 31 00 0d 00 0a 00"
                                    "41 00 e4 00 ac 20 0d 00 0a 00"
                                    "78 00 0d 00 0a 00 79 00 0d 00 0a 00"));
}

TEST_F(s3TestausProxyTest, FileIsEmptiedWhenOpenedAndRenamedOnlyWhileClosed)
{
    {
        // The block closes this file before the proxy opens it. Its old text must be gone later,
        // as the bytes have to begin with the mark ff fe.
        QFile old(tracePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    proxy()->setFileName(tracePath());
    proxy()->write(s3String("a"));
    // The open log keeps its file.
    proxy()->setFileName(m_dir.filePath(QStringLiteral("other.txt")));
    proxy()->write(s3String("b"));
    // Holds both letters, 61 and 62, although another name was given between the two writes.
    EXPECT_EQ(traceBytes(), fromHex("ff fe 61 00 0d 00 0a 00 62 00 0d 00 0a 00"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("other.txt"))));
}

TEST_F(s3TestausProxyTest, EmptyFileNameChangesNothing)
{
    proxy()->setFileName(tracePath());
    // Switched off so that an empty name which turned the trace on again would show.
    glob::testFlags()->remove(55);
    // Neither switches the file trace on nor forgets the name.
    proxy()->setFileName(s3String());
    EXPECT_FALSE(glob::testFlags()->contains(55));
    glob::testFlags()->insert(55);
    proxy()->write(s3String("x"));
    // The text arrived in the file named first, so the empty name did not replace it.
    EXPECT_EQ(traceBytes(), fromHex("ff fe 78 00 0d 00 0a 00"));
}

TEST_F(s3TestausProxyTest, TimePrefixOnlyOnTheFirstPieceOfALine)
{
    glob::testFlags()->insert(96);
    proxy()->setCallback(&capture);
    proxy()->write(s3String("first "), false);
    proxy()->write(s3String("second"), true);
    // The line before is complete, so this text starts a new one and gets a time again.
    proxy()->write(s3String("next"));
    ASSERT_EQ(g_pieces.size(), 3);
    const QRegularExpression prefixed(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] first $"));
    EXPECT_TRUE(prefixed.match(g_pieces[0].text).hasMatch()) << g_pieces[0].text.toStdString();
    EXPECT_EQ(g_pieces[1].text, QStringLiteral("second"));
    EXPECT_TRUE(g_pieces[2].text.endsWith(QStringLiteral("] next")));
}

// The prefix is the local time of the write, in a zone set while the program
// runs (a zone east of UTC by half an hour, so that neither UTC nor whole hours
// pass), through the change of a second.
TEST_F(s3TestausProxyTest, TimePrefixIsTheLocalTimeOfTheWrite)
{
    const QByteArray savedZone = qgetenv("TZ");
    // Tells a missing variable from an empty one, so that the end of the test can remove it where
    // it did not exist.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The sign in a POSIX zone counts westwards, so -5:30 means five and a half hours ahead of
    // UTC.
    qputenv("TZ", "XST-5:30");
    glob::testFlags()->insert(96);
    proxy()->setCallback(&capture);
    // A zone change shows from the next second on.
    const int start = QTime::currentTime().second();
    ASSERT_TRUE(waitFor([&] { return QTime::currentTime().second() != start; }, 3000));
    const int first = QTime::currentTime().second();
    int lines = 0;
    bool inTime = true;
    // Writes line after line until the second changes, so that a time kept from the second before
    // would be noticed. A wrong time ends the loop early.
    ASSERT_TRUE(waitFor(
        [&] {
            // With the list cleared, value(0) is the piece of this write. If none arrived it is an
            // empty one, whose time is invalid and is reported.
            g_pieces.clear();
            // The clock is read before and after the write, and the time in the prefix has to lie
            // between the two.
            const int before = QTime::currentTime().msecsSinceStartOfDay();
            proxy()->write(s3String("x"));
            const int after = QTime::currentTime().msecsSinceStartOfDay();
            // Skips the opening bracket and takes the 12 characters of the time.
            const QTime at = QTime::fromString(g_pieces.value(0).text.mid(1, 12), QStringLiteral("HH:mm:ss.zzz"));
            // Past midnight the two clocks cannot be compared.
            if (after >= before && (!at.isValid() || at.msecsSinceStartOfDay() < before ||
                                    at.msecsSinceStartOfDay() > after)) {
                ADD_FAILURE() << g_pieces.value(0).text.toStdString() << " not within " << before << ".." << after;
                inTime = false;
            }
            ++lines;
            return !inTime || QTime::currentTime().second() != first;
        },
        3000));
    EXPECT_TRUE(inTime);
    // Shows that the loop covered a stretch of time and not just a single write.
    EXPECT_GT(lines, 1);
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    // Makes the C library read the restored zone.
    tzset();
}

TEST_F(s3TestausProxyTest, DebuggerGetsANewlineOnlyWhereALineEnds)
{
    glob::testFlags()->insert(202);
    proxy()->write(s3String("a"), false);
    proxy()->write(s3String("b"), true);
    EXPECT_EQ(g_debugger, QStringList({QStringLiteral("a"), QStringLiteral("b\n")}));
    // Flag 55 is off, so a write to the debugger must not open the log file.
    EXPECT_FALSE(s3LogFileStream::isOpen(s3String("testaus")));
}

TEST_F(s3TestausProxyTest, TraceOffTakesNoLock)
{
    // A worker holds the line; with every output off the next write must not wait.
    proxy()->setCallback(&capture);
    // The steps of the handshake: 1 means the trace is off, 2 that the holder has ended its line,
    // 3 that it may finish.
    std::atomic<int> step{0};
    QThread* holder = QThread::create([&] {
        proxy()->write(s3String("held"), false);
        while (step < 1)
            QThread::msleep(1);
        proxy()->write(s3String(" done"), true); // the trace is off by now
        step = 2;
        // The holder must stay alive here. The end of a thread releases its line too, and that
        // would hide whether the write above did.
        while (step < 3)
            QThread::msleep(1);
    });
    holder->start();
    // The piece of the worker is queued and reaches the list only when the main thread handles
    // events, which is why this waits and does not simply look.
    ASSERT_TRUE(waitFor([] { return !g_pieces.isEmpty(); }, 5000));
    proxy()->setCallback(nullptr);
    QThread* writer = QThread::create([] { s3TestausProxy::instance()->write(s3String("off")); });
    writer->start();
    // A writer that had to wait for the line would run into the limit, so the test fails here and
    // does not hang.
    EXPECT_TRUE(writer->wait(5000));
    delete writer;

    // The holder, still alive, ended its line while the trace was off: the line is free.
    step = 1;
    ASSERT_TRUE(waitFor([&] { return step == 2; }, 5000));
    proxy()->setCallback(&capture);
    g_pieces.clear();
    QThread* after = QThread::create([] { s3TestausProxy::instance()->write(s3String("after")); });
    after->start();
    // Succeeds only if the line is free, because the holder is still running and waiting for step
    // 3.
    EXPECT_TRUE(after->wait(5000));
    step = 3;
    EXPECT_TRUE(holder->wait(5000));
    delete after;
    delete holder;
    ASSERT_TRUE(waitFor([] { return !g_pieces.isEmpty(); }, 5000));
    EXPECT_EQ(g_pieces[0].text, QStringLiteral("after"));
}

// A caller asks before composing a costly line: the answer follows each
// output, and a line written while the answer is no reaches none of them.
TEST_F(s3TestausProxyTest, IsActiveExactlyWhileAnOutputIsOn)
{
    // Gives the file case below its path. Naming the file also switches flag 55 on, so it is taken
    // away again.
    proxy()->setFileName(tracePath());
    glob::testFlags()->remove(55);
    struct Case
    {
        const char* outputs;
        bool callback;
        int flag; // 0: none
        bool active;
    };
    const Case cases[] = {
        {"none", false, 0, false},
        {"callback", true, 0, true},
        {"trace file", false, 55, true},
        {"debugger", false, 202, true},
        {"time prefix alone", false, 96, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputs);
        // Each round has at most one output on, so what arrives can only come from that one.
        proxy()->setCallback(c.callback ? &capture : nullptr);
        if (c.flag != 0)
            glob::testFlags()->insert(c.flag);
        g_pieces.clear();
        g_debugger.clear();
        EXPECT_EQ(proxy()->isActive(), c.active);
        proxy()->write(s3String("line"));
        // The file counts as reached when it holds more than the two bytes of its mark.
        const bool reached = !g_pieces.isEmpty() || !g_debugger.isEmpty() || (c.flag == 55 && traceBytes().size() > 2);
        EXPECT_EQ(reached, c.active);
        proxy()->setCallback(nullptr);
        if (c.flag != 0)
            glob::testFlags()->remove(c.flag);
    }
}

TEST_F(s3TestausProxyTest, WorkerLinesInPiecesStayTogetherAndNoLineIsLost)
{
    proxy()->setFileName(tracePath());
    // With the time on, a line torn apart would show a second prefix in its middle or lack the one
    // at its start.
    glob::testFlags()->insert(96);
    constexpr int kLines = 300;
    QThread* worker = QThread::create([] {
        // Each line takes three writes and only the last one ends it, so the lines of the main
        // thread have many chances to get in between.
        for (int i = 0; i < kLines; ++i) {
            s3TestausProxy::instance()->write(s3Literal("w%1-a ").arg(i), false);
            s3TestausProxy::instance()->write(s3Literal("w%1-b ").arg(i), false);
            s3TestausProxy::instance()->write(s3Literal("w%1-c").arg(i), true);
        }
    });
    worker->start();
    for (int i = 0; i < kLines; ++i)
        proxy()->write(s3Literal("main %1").arg(i));
    // The main thread handles no events while it waits here, so the worker must be able to finish
    // without it.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    QCoreApplication::sendPostedEvents();
    proxy()->write(s3String("end")); // flushes whatever still waits

    const QByteArray bytes = traceBytes();
    ASSERT_TRUE(bytes.startsWith(fromHex("ff fe")));
    // Skips the two bytes of the mark and halves the rest, as each UTF-16 unit takes two bytes.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The last line end is cut off, else the split would add an empty line.
    const QStringList lines = text.left(text.size() - 2).split(QStringLiteral("\r\n"));
    // 300 lines from each thread and the closing one make 601.
    ASSERT_EQ(lines.size(), 2 * kLines + 1);
    // The \3 repeats the number found in the first piece: "w7-a w7-b w7-c" fits, pieces of two
    // different lines do not.
    const QRegularExpression line(QStringLiteral(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] (main (\\d+)|w(\\d+)-a w\\3-b w\\3-c|end)$"));
    int nextMain = 0;
    int nextWorker = 0;
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        if (!m.captured(2).isEmpty()) {
            // The numbers must rise without a gap within each thread; how the lines of the two mix
            // is left open.
            EXPECT_EQ(m.captured(2).toInt(), nextMain++);
        } else if (!m.captured(3).isEmpty()) {
            EXPECT_EQ(m.captured(3).toInt(), nextWorker++);
        }
    }
    EXPECT_EQ(nextMain, kLines);
    EXPECT_EQ(nextWorker, kLines);
}

TEST_F(s3TestausProxyTest, OtherThreadsReachTheOutputsOnlyThroughTheMainThread)
{
    proxy()->setCallback(&capture);
    QThread* worker = QThread::create([] { s3TestausProxy::instance()->write(s3String("from worker")); });
    worker->start();
    // Waiting for the thread handles no events, so its text is still queued afterwards.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_TRUE(g_pieces.isEmpty()); // queued until the flush event arrives
    ASSERT_TRUE(waitFor([] { return !g_pieces.isEmpty(); }, 5000));
    ASSERT_EQ(g_pieces.size(), 1);
    EXPECT_EQ(g_pieces[0].text, QStringLiteral("from worker"));
    EXPECT_TRUE(g_pieces[0].inMainThread);
}

TEST_F(s3TestausProxyTest, ThreadEndingInsideALineReleasesIt)
{
    proxy()->setCallback(&capture);
    QThread* worker = QThread::create([] { s3TestausProxy::instance()->write(s3String("half"), false); });
    worker->start();
    // The thread is gone with its line still open, and its end has to release that line.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    QThread* next = QThread::create([] { s3TestausProxy::instance()->write(s3String("next")); });
    next->start();
    // If the line were still held, this thread would wait for it and run into the limit.
    EXPECT_TRUE(next->wait(5000));
    delete next;
    // The write in the main thread first hands out what the other threads have queued, so its own
    // text comes last.
    proxy()->write(s3String("main"));
    ASSERT_EQ(g_pieces.size(), 4);
    EXPECT_EQ(g_pieces[0].text, QStringLiteral("half"));
    EXPECT_FALSE(g_pieces[0].endOfLine);
    // An empty piece with a line end closes the abandoned line; without it "next" would be joined
    // to "half".
    EXPECT_TRUE(g_pieces[1].text.isEmpty());
    EXPECT_TRUE(g_pieces[1].endOfLine);
    EXPECT_EQ(g_pieces[2].text, QStringLiteral("next"));
    EXPECT_EQ(g_pieces[3].text, QStringLiteral("main"));
}

TEST_F(s3TestausProxyTest, TraceFromInsideTheCallbackIsDropped)
{
    proxy()->setCallback([](const s3String& text, bool endOfLine) {
        capture(text, endOfLine);
        // Writes while the proxy is still inside its callback. If this text were passed on, the
        // callback would call itself without end.
        s3TestausProxy::instance()->write(s3String("nested"));
    });
    proxy()->write(s3String("outer"));
    // Shows that only the nested write is lost: once the callback has returned, the proxy takes
    // texts again.
    proxy()->write(s3String("second"));
    ASSERT_EQ(g_pieces.size(), 2);
    EXPECT_EQ(g_pieces[0].text, QStringLiteral("outer"));
    EXPECT_EQ(g_pieces[1].text, QStringLiteral("second"));
}

TEST_F(s3TestausProxyTest, FlushEventsAreHiddenFromTheEventProtocol)
{
    proxy()->setCallback(&capture);
    // Sends one flush event through the queue before its type is looked up below.
    QThread* worker = QThread::create([] { s3TestausProxy::instance()->write(s3String("posted")); });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ASSERT_TRUE(waitFor([] { return !g_pieces.isEmpty(); }, 5000));

    // Registered types are handed out from the top of the user range down.
    int flushType = 0;
    for (int type = QEvent::MaxUser; type >= QEvent::User && flushType == 0; --type) {
        // The test knows the event class only by name, so it searches the texts of the types for
        // the number that belongs to it.
        if (s3QEventProtocol::qEventTypeText(type).endsWith(QStringLiteral("typeName=class s3TestausProxyPrivatFlushEvent}")))
            flushType = type;
    }
    ASSERT_NE(flushType, 0);
    s3QEventProtocol protocol;
    // A plain event with the same type number is enough here, as the protocol is only asked for
    // its text. An empty text means that the event is hidden.
    QEvent flush(static_cast<QEvent::Type>(flushType));
    EXPECT_TRUE(protocol.qEventText(proxy(), &flush).isEmpty());
}
