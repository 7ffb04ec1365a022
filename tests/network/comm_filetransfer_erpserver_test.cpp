// Block file transfer between the client and the stand-in ERP server on
// loopback: files each way in any size, the checksum cache, the deletion of a
// copied source, a server that goes away in the middle, the error report file
// and the backup copies of temporary files under test flag 208.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3filecache.h"
#include "comm/s3filetransference.h"
#include "model/s3eventmodel.h"

#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3errorreport.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/erpserver_support.h"
#include "../support/testsupport.h"

#include <core/s3messagedictionary.h>

#include <gtest/gtest.h>

namespace {

// The bound of a file copy's call, which only catches a hang.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCopyHangMs = 240000;
#else
// Copies files in both directions between the client and a scripted server and compares the bytes
// at each end. start() parses a scenario and opens the server; runCall() logs in and issues a
// single anwendungFinish call, and while that call is open the server plays the transfer lines of
// its script, to which the client only responds. Once the connection is gone,
// expectScenarioPassed() gives the server's verdict and the tests look at the files. Block size,
// test flags, trace callback and working directory are process-wide and are set back after use.
constexpr int kCopyHangMs = 60000;
#endif

class WaitingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    // Leaves the answer unread; runCall() fetches it once the code is in the list.
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    QVector<int> ends;
};

// Bytes that can be computed again for the comparison. The i / 251 term shifts the sequence, which
// would otherwise repeat every 256 bytes and make all blocks of 4096 alike: with seed 1 the first
// block begins with 1 and the second with 16 + 1 = 17. A lost or swapped block therefore shows.
// The seed tells files of equal size apart.
QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + seed) & 0xff);
    return bytes;
}

// A missing file gives a marker text and not an empty array, so it cannot pass for the empty file
// that some tests copy.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders as needed and replaces old content. True only if the full length was
// written; for empty content that is 0 of 0 bytes.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One text for the whole process, reachable from a callback without captures. A test has to clear
// it before it starts to collect.
QString& traced()
{
    static QString text;
    return text;
}

class CommFileTransferErp : public ::testing::Test
{
protected:
    // Much smaller than the default of 524288, so that files of a few kilobytes already travel in
    // several blocks.
    enum { Block = 4096 };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The cache lives in the temporary folder: each test has its own.
        s3String text;
        ASSERT_TRUE(m_temp.begin(&text)) << qPrintable(text);
        // Set before any connection exists and taken back in TearDown, where 0 restores the
        // default size.
        s3FileTransference::setBlockSizeForTest(Block);
        QString error;
        m_shared = beginClerkSession(m_dir, kServerSetUpTestMs, &error);
        ASSERT_TRUE(m_shared) << qPrintable(error);
    }
    void TearDown() override
    {
        // The server goes first, while the session and the temporary folder still exist; after
        // that the steps of SetUp are undone in reverse order.
        m_server.reset();
        s3FileTransference::setBlockSizeForTest(0);
        endClerkSession();
        m_temp.end();
    }
    void start(const QString& scenario)
    {
        QString error;
        auto parsed = std::make_shared<erpScenario>();
        // The server's file names in a script are relative to this folder, so "server/empty" there
        // is path("server/empty") in the test.
        parsed->folder = m_dir.path();
        ASSERT_TRUE(parsed->parse(scenario, &error)) << qPrintable(error);
        m_shared->setScenario(std::move(parsed));
        m_server = std::make_unique<erpServer>(m_shared);
        // Port 0 lets the system pick a free one; connectTo() asks the server which it became.
        ASSERT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
    }
    // Logs in with request code 11. On a refusal it returns false and leaves the reason in text.
    bool connectTo(WaitingModel* model, s3String* text)
    {
        do_send_socket_connect(model, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        EXPECT_TRUE(waitFor([&] { return model->ends.contains(11); }));
        bool ok = false;
        R_socket_connect(model, ok, *text);
        return ok;
    }
    // One call of the client, during which the server plays its transfers;
    // `during` runs while the call waits. True when the call was answered.
    bool runCall(connection* con, const std::function<void()>& during = {})
    {
        WaitingModel model(con);
        s3String text;
        EXPECT_TRUE(connectTo(&model, &text)) << qPrintable(text);
        // Without a login there is no call to wait for; the failure has been noted by the EXPECT
        // above.
        if (!con->isConnected())
            return false;
        bool lost = false;
        // A dropped connection ends the wait below at once, so that a test with a planned drop
        // does not sit out the whole bound. The lambda refers to locals and is disconnected before
        // they go.
        QMetaObject::Connection c = QObject::connect(
            s3CommHandlerMainThread::instance(), &s3CommHandlerMainThread::connectionLost,
            [&](connection* which, const s3String&) { lost = lost || which == con; });
        do_send_anwendungFinish(&model, 12);
        // Runs on this thread right after the call was sent, so it has to do its own waiting for
        // the server's progress.
        if (during)
            during();
        // A copy of megabytes with every byte traced (the whole-run test) takes
        // seconds on a busy machine, a minute and more in a sanitizer build:
        // the bound only catches a hang.
        EXPECT_TRUE(waitFor([&] { return model.ends.contains(12) || lost; }, kCopyHangMs));
        QObject::disconnect(c);
        // The answer is read only if the call has ended. After a lost connection without an answer
        // the result is false, and the test with the dropping server relies on that.
        return model.ends.contains(12) && R_anwendungFinish(&model);
    }
    // The scenario's verdict once every scripted connection has ended.
    void expectScenarioPassed()
    {
        // Callers let their connections go out of scope first, so that a client still busy does
        // not keep a script open.
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TestTempDir m_temp;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
};

} // namespace

TEST_F(CommFileTransferErp, FilesCrossEachWayWholeInAnySize)
{
    // The sizes sit on the borders of the block logic: nothing at all, less than a block, exactly
    // one block with no rest, 3 * 4096 + 17 = 12305 bytes with a short last block, and 5 * 4096 +
    // 1 = 20481 with a last block of one byte.
    const struct
    {
        const char* name;
        int size;
        bool localTmp;
    } cases[] = {
        {"empty", 0, false},
        {"small", 1000, false},
        {"oneBlock", Block, false},
        {"manyBlocks", 3 * Block + 17, false},
        {"tmpSmall", 1000, true},
        {"tmpManyBlocks", 5 * Block + 1, true},
    };
    QString script = QStringLiteral("expect anwendungFinish\n");
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The server's copy has seed 1 and the client's seed 2. Both have the same name and size,
        // so only the content shows whether a file went the right way.
        ASSERT_TRUE(writeFile(path("server/" + name), pattern(c.size, 1)));
        ASSERT_TRUE(writeFile(path("client/" + name), pattern(c.size, 2)));
        // Names under var/ are relative and the client must put its temporary folder in front of
        // them, as the script's expandClientFileNameWithLocalTmpDir asks. The other names are
        // absolute.
        const QString target = c.localTmp ? "var/to_client_" + name : path("client/in/" + name);
        const QString source = c.localTmp ? "var/to_server_" + name : path("client/" + name);
        if (c.localTmp) {
            // For the temporary cases this is the copy the client has to send.
            ASSERT_TRUE(writeFile(s3TempFilePath(s3String("var/to_server_" + name)), pattern(c.size, 2)));
        }
        QDir().mkpath(path("client/in"));
        // The call with three arguments fills %1 to %3 at once, and the next arg() fills the
        // remaining %4. The blockSize and fileContainedInCache values are what the client's reply
        // has to contain.
        script += QStringLiteral("transfer fileCopyToClient server/%1 destination=\"%2\" "
                                 "expandClientFileNameWithLocalTmpDir=%3 blockSize=%4 fileContainedInCache=false\n")
                      .arg(name, target, c.localTmp ? "true" : "false")
                      .arg(Block);
        script += QStringLiteral("transfer fileCopyToServer got/%1 source=\"%2\" "
                                 "expandClientFileNameWithLocalTmpDir=%3 fileSize=%4\n")
                      .arg(name, source, c.localTmp ? "true" : "false")
                      .arg(c.size);
    }
    // The outer call is answered after twelve transfers, two for each of the six cases, over a
    // single connection.
    script += QStringLiteral("send anwendungFinish\n");
    QDir().mkpath(path("got"));
    start(script);
    {
        connection con(1);
        EXPECT_TRUE(runCall(&con));
    }
    expectScenarioPassed();
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Builds the path the same way the client should have: from the temporary folder and the
        // relative name.
        const QString target = c.localTmp ? QString(s3TempFilePath(s3String("var/to_client_" + name)))
                                          : path("client/in/" + name);
        EXPECT_EQ(readFile(target), pattern(c.size, 1)) << c.name;
        EXPECT_EQ(readFile(path("got/" + name)), pattern(c.size, 2)) << c.name;
    }
}

// A million bytes at the default block size travel as 524288 and 475712 bytes;
// the cache keeps them in Qt's compressed form (big-endian length, then zlib),
// and the second copy of that checksum comes from there without a block.
TEST_F(CommFileTransferErp, DefaultBlocksAndTheCacheOnTheSecondCopy)
{
    // Zero stands for the default size here and overrides the small one from SetUp.
    s3FileTransference::setBlockSizeForTest(0);
    const QByteArray content = pattern(1000000, 3);
    ASSERT_TRUE(writeFile(path("big.bin"), content));
    ASSERT_TRUE(writeFile(path("client.bin"), content));
    // The first two copies name the same checksum: the first finds no cache entry and fills it,
    // the second is answered with fileContainedInCache=true and blockSize=-1. The third names no
    // checksum and travels in blocks again, although the content is the same.
    start(QStringLiteral("expect anwendungFinish\n"
                         "transfer fileCopyToClient big.bin destination=\"%1\" fileChecksum=f00dcafe01 "
                         "blockSize=524288 fileContainedInCache=false\n"
                         "transfer fileCopyToClient big.bin destination=\"%2\" fileChecksum=f00dcafe01 "
                         "blockSize=-1 fileContainedInCache=true\n"
                         "transfer fileCopyToClient big.bin destination=\"%3\" blockSize=524288 "
                         "fileContainedInCache=false\n"
                         "transfer fileCopyToServer got.bin source=\"%4\" fileSize=1000000\n"
                         "send anwendungFinish\n")
              .arg(path("eins.bin"), path("zwei.bin"), path("drei.bin"), path("client.bin")));
    {
        connection con(2);
        EXPECT_TRUE(runCall(&con));
    }
    expectScenarioPassed();
    EXPECT_EQ(readFile(path("eins.bin")), content);
    EXPECT_EQ(readFile(path("zwei.bin")), content);
    EXPECT_EQ(readFile(path("drei.bin")), content);
    EXPECT_EQ(readFile(path("got.bin")), content);
    // The cache file is named after the checksum the server sent, not after the file.
    const QByteArray cached = readFile(s3TempFilePath(s3Literal("cache/f00dcafe01")));
    // The length 1000000 is 0x0f4240, which gives these four bytes in big-endian order.
    // qUncompress needs them in front of the compressed data.
    EXPECT_EQ(cached.left(4), fromHex("00 0f 42 40"));
    EXPECT_EQ(qUncompress(cached), content);
}

TEST_F(CommFileTransferErp, CopiedSourceGoesOnlyAfterTheServersNextMessage)
{
    // 5000 bytes make two blocks, 4096 and 904, so the copy ends with a short one.
    ASSERT_TRUE(writeFile(path("eins.bin"), pattern(5000)));
    ASSERT_TRUE(writeFile(path("leer.bin"), QByteArray()));
    ASSERT_TRUE(writeFile(path("bleibt.bin"), pattern(5000)));
    // The 500 ms delay stretches the time between the last block of the first file and the
    // server's next message, so that the test can look at the source in between.
    start(QStringLiteral("expect anwendungFinish\n"
                         "transfer fileCopyToServer got1 source=\"%1\" deleteSourceFile=true\n"
                         "delay 500\n"
                         "transfer fileCopyToServer got2 source=\"%2\" deleteSourceFile=true\n"
                         "transfer fileCopyToServer got3 source=\"%3\"\n"
                         "send anwendungFinish\n")
              .arg(path("eins.bin"), path("leer.bin"), path("bleibt.bin")));
    bool keptUntilNextMessage = false;
    {
        connection con(3);
        EXPECT_TRUE(runCall(&con, [&] {
            // The last block is with the server; its next message is still to come.
            ASSERT_TRUE(waitFor([&] { return QFileInfo(path("got1")).size() == 5000; }));
            // Only noted here and checked after the run: the file must still exist now and be gone
            // at the end.
            keptUntilNextMessage = QFile::exists(path("eins.bin"));
        }));
    }
    expectScenarioPassed();
    EXPECT_TRUE(keptUntilNextMessage);
    EXPECT_FALSE(QFile::exists(path("eins.bin")));
    EXPECT_TRUE(QFile::exists(path("leer.bin"))) << "an empty source stays";
    // This transfer did not ask for a deletion, so its source has to stay although it was copied
    // whole.
    EXPECT_TRUE(QFile::exists(path("bleibt.bin")));
    EXPECT_EQ(readFile(path("got1")), pattern(5000));
    EXPECT_EQ(readFile(path("got3")), pattern(5000));
}

// The server drops the connection after the first block; the client's files
// stay as they were, and the next connection moves a file as usual.
TEST_F(CommFileTransferErp, ServerGoneInTheMiddleLeavesTheFilesAndTheClient)
{
    const QByteArray old("alter Inhalt");
    ASSERT_TRUE(writeFile(path("server.bin"), pattern(4 * Block)));
    ASSERT_TRUE(writeFile(path("client/ziel.bin"), old));
    ASSERT_TRUE(writeFile(path("client/quelle.bin"), pattern(4 * Block)));
    // Connection 1 breaks off a download after one block of four, connection 2 an upload after two
    // of four, and connection 3 copies a whole file. Each connection gets the script with its
    // number, so the order in which the test connects matters.
    start(QStringLiteral("connection 1\n"
                         "expect anwendungFinish\n"
                         "transfer fileCopyToClient server.bin destination=\"%1\" blocks=1\n"
                         "fault drop\n"
                         "connection 2\n"
                         "expect anwendungFinish\n"
                         "transfer fileCopyToServer got.bin source=\"%2\" deleteSourceFile=true blocks=2\n"
                         "fault drop\n"
                         "connection 3\n"
                         "expect anwendungFinish\n"
                         "transfer fileCopyToClient server.bin destination=\"%3\"\n"
                         "send anwendungFinish\n")
              .arg(path("client/ziel.bin"), path("client/quelle.bin"), path("client/neu.bin")));
    for (int n = 1; n <= 2; ++n) {
        connection con(n);
        // False is the expected result: the drop comes before the outer call is answered.
        EXPECT_FALSE(runCall(&con));
        EXPECT_EQ(QString(con.lostText()), s3GetMessageText(3548) + "\n(" + s3GetMessageText(11100) + ")") << n;
        EXPECT_EQ(readFile(path("client/ziel.bin")), old) << n;
    }
    // The script asked for the deletion of this source, but an upload that broke off must not
    // trigger it.
    EXPECT_EQ(readFile(path("client/quelle.bin")), pattern(4 * Block));
    // The list has to match exactly, so a partly received file left beside the target would show
    // here. It comes sorted by name.
    EXPECT_EQ(QDir(path("client")).entryList(QDir::Files), (QStringList{"quelle.bin", "ziel.bin"}));
    {
        connection con(3);
        EXPECT_TRUE(runCall(&con));
    }
    expectScenarioPassed();
    EXPECT_EQ(readFile(path("client/neu.bin")), pattern(4 * Block));
}

// The error report file goes to the server as it is, in the bytes the protocol
// carries, and stays on the client; without a report the answer is a refusal.
TEST_F(CommFileTransferErp, ErrorReportFileReachesTheServer)
{
    glob::testFlags()->insert(406);
    bool fatal = false;
    s3String error;
    ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(), &fatal, &error)) << qPrintable(error);
    glob::testFlags()->remove(406);
    const QString report = s3Settings::localSettingsDir() + QStringLiteral("/errorReports/SYS.FEHL");
    ASSERT_TRUE(writeFile(report, "Fehler\n"));
    // Makes sure that the file written above is the one the client itself will look for; otherwise
    // the transfers would test something else.
    ASSERT_EQ(QString(s3ErrorReportPath(false)), report);
    // Connection 1 fetches the report twice: first step by step, where the hex block must be the
    // seven bytes written above, then with a transfer line that stores it as report.txt.
    // Connection 2 runs after the report was removed and must get ok=false with size 0.
    start(QStringLiteral("connection 1\n"
                         "expect anwendungFinish\n"
                         "  send errorReportsCopyToServer\n"
                         "  expect errorReportsCopyToServer fileSize=7 ok=true errText=\"\"\n"
                         "  send fetchFile\n"
                         "  expect fetchFile block=\"hex:46 65 68 6c 65 72 0a\" ok=true\n"
                         "  transfer errorReportsCopyToServer report.txt fileSize=7\n"
                         "send anwendungFinish\n"
                         "connection 2\n"
                         "expect anwendungFinish\n"
                         "  transfer errorReportsCopyToServer none.txt ok=false fileSize=0\n"
                         "send anwendungFinish\n"));
    {
        connection con(1);
        EXPECT_TRUE(runCall(&con));
    }
    EXPECT_EQ(readFile(report), QByteArray("Fehler\n"));
    EXPECT_EQ(readFile(path("report.txt")), QByteArray("Fehler\n"));
    // Removed between the two connections, which turns the same request into the refusal that the
    // second script expects.
    QFile::remove(report);
    {
        connection con(2);
        EXPECT_TRUE(runCall(&con));
    }
    expectScenarioPassed();
}

// Under test flag 208 every temporary file that crosses the connection, also
// one taken from the cache, is copied into tmp/file_copy_backup of the working
// directory, and the trace says where; a failed copy traces its error.
TEST_F(CommFileTransferErp, TemporaryFilesAreBackedUpUnderFlag208)
{
    const QString work = path("work");
    ASSERT_TRUE(QDir().mkpath(work + "/tmp/file_copy_backup"));
    // A plain file takes the place of the to_server folder, so the backup of the upload cannot be
    // written. This brings about the failure whose trace is checked below.
    ASSERT_TRUE(writeFile(work + "/tmp/file_copy_backup/to_server", "a file where the folder belongs"));
    const QString oldWork = QDir::currentPath();
    // The backup path is relative to the working directory, so the test moves into a folder of its
    // own. The old directory is kept and restored after the run.
    ASSERT_TRUE(QDir::setCurrent(work));
    glob::testFlags()->insert(208);
    traced().clear();
    // The trace arrives in pieces, and end marks the last piece of a line. The line break is added
    // here so that the text can be split into lines afterwards.
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool end) {
        traced() += piece;
        if (end)
            traced() += QLatin1Char('\n');
    });
    ASSERT_TRUE(writeFile(path("a.txt"), "Inhalt"));
    // Of the four transfers, two bring temporary files, the second of them from the cache. The
    // third has a plain absolute target and must get no backup. The fourth sends var/a.txt back,
    // and its backup fails.
    start(QStringLiteral("expect anwendungFinish\n"
                         "transfer fileCopyToClient a.txt destination=var/a.txt expandClientFileNameWithLocalTmpDir=true "
                         "fileChecksum=5eed208\n"
                         "transfer fileCopyToClient a.txt destination=var/b.txt expandClientFileNameWithLocalTmpDir=true "
                         "fileChecksum=5eed208 fileContainedInCache=true\n"
                         "transfer fileCopyToClient a.txt destination=\"%1\" fileChecksum=\n"
                         "transfer fileCopyToServer got.txt source=var/a.txt expandClientFileNameWithLocalTmpDir=true\n"
                         "send anwendungFinish\n")
              .arg(path("plain.txt")));
    {
        connection con(1);
        EXPECT_TRUE(runCall(&con));
    }
    // Callback, flag and directory are put back before the checks, because a failing ASSERT below
    // would leave the test at once.
    s3TestausProxy::instance()->setCallback(nullptr);
    glob::testFlags()->remove(208);
    QDir::setCurrent(oldWork);
    expectScenarioPassed();

    const QString a = s3TempFilePath(s3Literal("var/a.txt"));
    const QString b = s3TempFilePath(s3Literal("var/b.txt"));
    EXPECT_EQ(readFile(work + "/tmp/file_copy_backup/to_client/a.txt"), QByteArray("Inhalt"));
    EXPECT_EQ(readFile(work + "/tmp/file_copy_backup/to_client/b.txt"), QByteArray("Inhalt"));
    EXPECT_FALSE(QFile::exists(work + "/tmp/file_copy_backup/to_client/plain.txt"));
    const QStringList lines = traced().split('\n').filter("s3FileTransference::dumpTemporaryFile");
    // One line for each temporary file that crossed: a and b on their way to the client, then a on
    // its way to the server. The plain file must not add a fourth.
    ASSERT_EQ(lines.size(), 3) << qPrintable(traced());
    EXPECT_EQ(lines[0], QStringLiteral("s3FileTransference::dumpTemporaryFile(%1) kopiert nach "
                                       "'tmp/file_copy_backup/to_client/a.txt'")
                            .arg(a));
    EXPECT_EQ(lines[1], QStringLiteral("s3FileTransference::dumpTemporaryFile(%1) kopiert nach "
                                       "'tmp/file_copy_backup/to_client/b.txt'")
                            .arg(b));
    // Only the beginning is compared, since the error text after it comes from the system.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("s3FileTransference::dumpTemporaryFile(%1) errorString=\"").arg(a)))
        << qPrintable(lines[2]);
    // The failed backup must not stop the copy itself: the file still reaches the server whole.
    EXPECT_EQ(readFile(path("got.txt")), QByteArray("Inhalt"));
}

// The cache lives in the run's temporary folder: a folder made anew (the old
// one vanished with its files) starts with an empty cache of its own, never
// one that lists the files that went with the old folder.
TEST(FileCacheFolder, AFolderMadeAnewStartsWithAnEmptyCacheThere)
{
    // The source and target files lie outside the temporary folders under test, so they survive
    // the change from the first to the second.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("plain.bin"));
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    ASSERT_TRUE(writeFile(source, pattern(3000)));
    s3String error;
    TestTempDir first;
    ASSERT_TRUE(first.begin(&error)) << qPrintable(error);
    // Stores the file under the checksum as its name, within the folder that is current at this
    // moment.
    s3FileCache::instance()->save(s3String(source), s3Literal("c0ffee"));
    ASSERT_TRUE(s3FileCache::instance()->contains(s3Literal("c0ffee")));
    EXPECT_TRUE(QFileInfo::exists(s3TempFilePath(s3Literal("cache/c0ffee"))));
    first.end();

    TestTempDir second;
    ASSERT_TRUE(second.begin(&error)) << qPrintable(error);
    // The same cache object that knew the checksum a moment ago is asked again. It has to notice
    // that the folder is a new one, not answer from what it remembers.
    EXPECT_FALSE(s3FileCache::instance()->contains(s3Literal("c0ffee")));
    // A checksum that is not in the cache makes pick() return false.
    EXPECT_FALSE(s3FileCache::instance()->pick(s3Literal("c0ffee"), s3String(target)));
    // The same checksum is saved once more, which shows that the new folder's cache takes entries
    // and gives them back whole.
    s3FileCache::instance()->save(s3String(source), s3Literal("c0ffee"));
    EXPECT_TRUE(QFileInfo::exists(s3TempFilePath(s3Literal("cache/c0ffee"))));
    ASSERT_TRUE(s3FileCache::instance()->pick(s3Literal("c0ffee"), s3String(target)));
    EXPECT_EQ(readFile(target), pattern(3000));
}
