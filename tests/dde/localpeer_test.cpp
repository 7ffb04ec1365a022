// The private folder of the local channels: in the runtime folder where its
// sockets' paths fit, else a short folder of the user's own in /tmp that every
// program of the same runtime folder finds, and nobody else's.
#include "ddefixture.h"

#include <platform/localpeer.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// XDG_RUNTIME_DIR for one scope, as the run had it afterwards.
class RuntimeScope
{
public:
    explicit RuntimeScope(const QString& folder)
        : m_saved(qgetenv("XDG_RUNTIME_DIR")), m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~RuntimeScope()
    {
        if (m_wasSet)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeScope(const RuntimeScope&) = delete;
    RuntimeScope& operator=(const RuntimeScope&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// A folder directly in /tmp whose path is exactly `length` bytes long, removed
// with its short folders at the end: only there can a test choose the length.
class TmpFolder
{
public:
    explicit TmpFolder(int length)
    {
        QByteArray path = "/tmp/vyxrt-" + QByteArray(qMax(0, length - 17), 'p') + "XXXXXX";
        if (::mkdtemp(path.data()) != nullptr)
            m_path = QFile::decodeName(path);
    }
    ~TmpFolder()
    {
        if (m_path.isEmpty())
            return;
        winvyx::removeShortRuntimeFolders(m_path);
        QDir(m_path).removeRecursively();
    }
    TmpFolder(const TmpFolder&) = delete;
    TmpFolder& operator=(const TmpFolder&) = delete;
    QString path() const { return m_path; }

private:
    QString m_path;
};

bool isPrivateFolder(const QString& folder)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString shortRoot() { return QStringLiteral("/tmp/vyx-%1/").arg(::getuid()); }

// Where the runtime folder's own path leaves room for the sockets' names it is
// used; from one byte more on, the short folder takes its place, private at
// every level, one for each runtime folder however its path is spelt, and the
// same for the DDE library and the command pipe.
TEST(PrivateRuntimeFolder, ARuntimeFolderTooLongForSocketsHasAShortOneInItsPlace)
{
    // "<runtime>/winvyx-<8 bytes>/" and the room for a name fill a socket's path exactly.
    const int longest = winvyx::longestRuntimePath;
    ASSERT_EQ(longest + int(sizeof "/winvyx-12345678/" - 1) + winvyx::socketNameRoom, winvyx::maxSocketPath);
    TmpFolder fits(longest);
    ASSERT_EQ(fits.path().size(), longest);
    {
        RuntimeScope scope(fits.path());
        EXPECT_EQ(winvyx::privateRuntimeFolder(QStringLiteral("cmdpipe")), fits.path() + QStringLiteral("/winvyx-cmdpipe"));
        EXPECT_EQ(winvyx::privateRuntimeFolder(QStringLiteral("dde")), fits.path() + QStringLiteral("/winvyx-dde"));
    }
    TmpFolder tooLong(longest + 1);
    ASSERT_EQ(tooLong.path().size(), longest + 1);
    const QString deep = longRuntimeFolder(QDir::tempPath());
    ASSERT_FALSE(deep.isEmpty());
    struct Spelling
    {
        const char* label;
        QString runtime;
    };
    const Spelling spellings[] = {
        {"one byte too long", tooLong.path()},
        {"in the run's temporary folder", deep},
        {"with a slash at its end", deep + QLatin1Char('/')},
        {"through a dot", QFileInfo(deep).path() + QStringLiteral("/./") + QFileInfo(deep).fileName()},
    };
    QStringList folders;
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.label);
        RuntimeScope scope(s.runtime);
        const QString pipe = winvyx::privateRuntimeFolder(QStringLiteral("cmdpipe"));
        const QString dde = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
        EXPECT_TRUE(pipe.startsWith(shortRoot())) << pipe.toStdString();
        EXPECT_LE(QFile::encodeName(pipe).size() + 1 + winvyx::socketNameRoom, winvyx::maxSocketPath) << pipe.toStdString();
        EXPECT_EQ(QFileInfo(pipe).path(), QFileInfo(dde).path()) << "both channels of one runtime folder side by side";
        for (const QString& level : {shortRoot(), QFileInfo(pipe).path(), pipe, dde})
            EXPECT_TRUE(isPrivateFolder(level)) << level.toStdString();
        EXPECT_TRUE(winvyx::privateRuntimeFolderProblem(QStringLiteral("dde")).isNone());
        folders << dde;
    }
    EXPECT_NE(folders.at(0), folders.at(1)) << "another runtime folder, another short folder";
    EXPECT_EQ(folders.at(2), folders.at(1));
    EXPECT_EQ(folders.at(3), folders.at(1));
}

// What is put in the place of a short folder keeps the channels off and is
// named, as in the runtime folder itself; a level opened to others is closed.
TEST(PrivateRuntimeFolder, WhatTakesTheShortFoldersPlaceIsNamedAndKeepsDdeOff)
{
    QTemporaryDir elsewhere;
    const QString runtime = longRuntimeFolder(QDir::tempPath());
    RuntimeScope scope(runtime);
    const QString dde = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
    ASSERT_TRUE(dde.startsWith(shortRoot())) << dde.toStdString();
    const QByteArray ddePath = QFile::encodeName(dde);

    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(dde).path()).constData(), 0755), 0);
    EXPECT_EQ(winvyx::privateRuntimeFolder(QStringLiteral("dde")), dde);
    EXPECT_TRUE(isPrivateFolder(QFileInfo(dde).path())) << "opened to others, closed again";

    ASSERT_EQ(::rmdir(ddePath.constData()), 0);
    ASSERT_TRUE(QFile::link(elsewhere.path(), dde));
    winvyx::PrivateFolderProblem problem = winvyx::privateRuntimeFolderProblem(QStringLiteral("dde"));
    EXPECT_EQ(problem.kind, winvyx::PrivateFolderProblem::Kind::NotAFolder);
    EXPECT_EQ(problem.folder, dde);
    {
        DDECore core;
        EXPECT_EQ(core.idInst(), 0u) << "the DDE library stays inert";
    }
    ASSERT_TRUE(QFile::remove(dde));

    if (::getuid() == 0) {
        ASSERT_EQ(::mkdir(ddePath.constData(), 0700), 0);
        ASSERT_EQ(::chown(ddePath.constData(), 65534, 65534), 0);
        problem = winvyx::privateRuntimeFolderProblem(QStringLiteral("dde"));
        EXPECT_EQ(problem.kind, winvyx::PrivateFolderProblem::Kind::OtherOwner);
        EXPECT_EQ(problem.owner, 65534u);
        EXPECT_EQ(problem.text(), QStringLiteral("The path of the runtime folder %1 (XDG_RUNTIME_DIR) is too long for a "
                                                 "local socket, so the short folder %2 is used in its place, and that one "
                                                 "is refused: The folder %3 belongs to another user (user id 65534).")
                                      .arg(runtime, shortRoot().chopped(1), dde));
    }
}

// What refuses the folder is named, and where the folder lies says why: a
// runtime folder too long for sockets has the short folder in its place, and
// that is what was refused.
TEST(PrivateRuntimeFolder, TheRefusalSaysWhereTheFolderLiesAndWhy)
{
    QTemporaryDir elsewhere;
    TmpFolder fits(winvyx::longestRuntimePath);
    const QString tooLong = longRuntimeFolder(QDir::tempPath());
    ASSERT_FALSE(fits.path().isEmpty());
    ASSERT_FALSE(tooLong.isEmpty());
    const QString refusedAs = QStringLiteral("%1 is no folder (a link or a file was put there in its place).");
    const struct
    {
        const char* label;
        QString runtime;
        QString expected; // %1: the refused folder
    } cases[] = {
        {"in the runtime folder", fits.path(), refusedAs},
        {"in the short folder",
         tooLong,
         QStringLiteral("The path of the runtime folder %1 (XDG_RUNTIME_DIR) is too long for a local socket, so the "
                        "short folder %2 is used in its place, and that one is refused: ")
                 .arg(tooLong, shortRoot().chopped(1)) +
             refusedAs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RuntimeScope scope(c.runtime);
        const QString dde = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
        ASSERT_FALSE(dde.isEmpty());
        ASSERT_TRUE(QDir().rmdir(dde));
        ASSERT_TRUE(QFile::link(elsewhere.path(), dde));
        const winvyx::PrivateFolderProblem problem = winvyx::privateRuntimeFolderProblem(QStringLiteral("dde"));
        EXPECT_EQ(problem.kind, winvyx::PrivateFolderProblem::Kind::NotAFolder);
        EXPECT_EQ(problem.text(), c.expected.arg(dde));
        EXPECT_FALSE(problem.text().contains(QLatin1String("Without XDG_RUNTIME_DIR")));
        ASSERT_TRUE(QFile::remove(dde));
    }
}

// Programs of one long runtime folder find each other through the short
// folder: a peer started with it serves, and this process's conversation reaches it.
TEST(PrivateRuntimeFolder, PeersOfALongRuntimeFolderMeetInTheShortOne)
{
    QTemporaryDir parent;
    const QString runtime = longRuntimeFolder(parent.path());
    RuntimeScope scope(runtime);
    DDECore core;
    ASSERT_NE(core.idInst(), 0u);
    DdePeer peer(runtime, {QStringLiteral("WinvyxPeer")});
    {
        DDEConversation conversation(s3String("WinvyxPeer"), s3String("TEST"));
        ASSERT_TRUE(conversation.hasLiveHandle());
        new s3ExecuteTrans(nullptr, &conversation, s3String("through the short folder"));
        EXPECT_TRUE(waitFor([&] { return peer.lines().contains(QStringLiteral("exec:through the short folder")); }))
            << peer.lines().join(QLatin1Char('\n')).toStdString();
    }
}

// The short folders of the runtime folders below a folder go, with their
// sockets; those of other runtime folders stay.
TEST(PrivateRuntimeFolder, TheShortFoldersOfRuntimeFoldersBelowAFolderAreRemoved)
{
    QTemporaryDir run;
    QTemporaryDir other;
    QStringList made;
    for (const QString& parent : {run.path(), run.filePath(QStringLiteral("deeper")), other.path()}) {
        ASSERT_TRUE(QDir().mkpath(parent));
        RuntimeScope scope(longRuntimeFolder(parent));
        made << winvyx::privateRuntimeFolder(QStringLiteral("cmdpipe"));
        ASSERT_TRUE(made.last().startsWith(shortRoot())) << made.last().toStdString();
        QFile socketStandIn(made.last() + QStringLiteral("/pipe"));
        ASSERT_TRUE(socketStandIn.open(QIODevice::WriteOnly));
    }
    winvyx::removeShortRuntimeFolders(run.path());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(made.at(0)).path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(made.at(1)).path()));
    EXPECT_TRUE(QFileInfo::exists(made.at(2) + QStringLiteral("/pipe")));
    winvyx::removeShortRuntimeFolders(other.path());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(made.at(2)).path()));
}

} // namespace

namespace {

// What `ddepeer --ask` prints (its answer line), asked as a program of the
// runtime folder `runtime`.
QString askAs(const QString& runtime, const QStringList& question)
{
    QProcess asking;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    asking.setProcessEnvironment(env);
    asking.start(buildPath(WINVYX_DDEPEER), QStringList{QStringLiteral("--ask")} + question);
    if (!waitFor([&] { return asking.state() == QProcess::NotRunning; })) {
        asking.kill();
        asking.waitForFinished();
    }
    const QStringList lines = QString::fromUtf8(asking.readAllStandardOutput()).split(QLatin1Char('\n'));
    return lines.filter(QRegularExpression(QStringLiteral("^(answer:|none|taken|noconv)"))).value(0);
}

// Ends a peer the way it ends by itself (an execute "QUIT"), through its clean-up.
bool quitPeer(const QString& runtime, const QString& service, DdePeer& peer)
{
    askAs(runtime, {service, QStringLiteral("TEST"), QStringLiteral("execute"), QStringLiteral("QUIT")});
    return waitFor([&] { return peer.process().state() == QProcess::NotRunning; }) &&
           peer.process().exitStatus() == QProcess::NormalExit && peer.process().exitCode() == 0;
}

QStringList socketsIn(const QString& folder) { return QDir(folder).entryList(QDir::System | QDir::Files); }

} // namespace

// Two programs of one long runtime folder share its short folder: the first
// to end removes its own socket and leaves the other's, which still serves;
// the last to end leaves nothing of the runtime folder in /tmp.
TEST(PrivateRuntimeFolder, TheLastProgramOfARuntimeFolderToEndRemovesItsShortFolder)
{
    QTemporaryDir parent;
    const QString runtime = longRuntimeFolder(parent.path());
    DdePeer first(runtime, {QStringLiteral("FirstPeer")});
    DdePeer second(runtime, {QStringLiteral("SecondPeer")});
    const QStringList keyed = shortFoldersServing(runtime);
    ASSERT_EQ(keyed.size(), 1) << keyed.join(QLatin1Char(' ')).toStdString();
    const QString dde = keyed.first() + QStringLiteral("/dde");
    ASSERT_EQ(socketsIn(dde).size(), 2) << socketsIn(dde).join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(quitPeer(runtime, QStringLiteral("FirstPeer"), first)) << first.lines().join(QLatin1Char('\n')).toStdString();
    const QStringList left = socketsIn(dde);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.first().startsWith(QLatin1String("secondpeer."))) << left.first().toStdString();
    EXPECT_EQ(askAs(runtime, {QStringLiteral("SecondPeer"), QStringLiteral("TEST"), QStringLiteral("request"),
                              QStringLiteral("still")}),
              QStringLiteral("answer:echo:still"));

    ASSERT_TRUE(quitPeer(runtime, QStringLiteral("SecondPeer"), second)) << second.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shortFoldersServing(runtime), QStringList());
}

// A program that starts with a short folder clears away those of runtime
// folders gone, which programs that were killed left behind; one whose
// program still runs stays with its socket.
TEST(PrivateRuntimeFolder, AStartClearsAwayTheShortFoldersOfRuntimeFoldersGone)
{
    QTemporaryDir parent;
    // Left by a program killed long ago: its runtime folder is gone.
    const QString gone = longRuntimeFolder(parent.path());
    QString stale = privateFolderOf(gone, QStringLiteral("dde"));
    ASSERT_FALSE(stale.isEmpty());
    stale = QFileInfo(stale).path();
    QFile socketStandIn(stale + QStringLiteral("/dde/Killed.1.1"));
    ASSERT_TRUE(socketStandIn.open(QIODevice::WriteOnly));
    socketStandIn.close();
    winvyx::releasePrivateRuntimeFolders();
    ASSERT_TRUE(QDir(gone).removeRecursively());
    // A program that runs on while its runtime folder was removed.
    const QString removedUnderIt = longRuntimeFolder(parent.path());
    DdePeer running(removedUnderIt, {QStringLiteral("RunningPeer")});
    const QStringList held = shortFoldersServing(removedUnderIt);
    ASSERT_EQ(held.size(), 1);
    ASSERT_TRUE(QDir(removedUnderIt).removeRecursively());
    ASSERT_EQ(socketsIn(held.first() + QStringLiteral("/dde")).size(), 1);

    const QString runtime = longRuntimeFolder(parent.path());
    DdePeer starting(runtime, {QStringLiteral("StartingPeer")});
    EXPECT_FALSE(QFileInfo::exists(stale)) << stale.toStdString();
    EXPECT_EQ(socketsIn(held.first() + QStringLiteral("/dde")).size(), 1) << "the running program's socket stays";
    EXPECT_EQ(shortFoldersServing(runtime).size(), 1);
    ASSERT_TRUE(quitPeer(runtime, QStringLiteral("StartingPeer"), starting));
    EXPECT_EQ(shortFoldersServing(runtime), QStringList());
    winvyx::removeShortRuntimeFolders(parent.path());
}
