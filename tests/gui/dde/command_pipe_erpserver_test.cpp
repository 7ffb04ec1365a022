// The command pipe of a logged-in client: other programs of the user write
// command lines into the session's socket and the overview runs them in order.
#include "overview_support.h"

#include "dialog/s3dialogbuttons.h"
#include "model/dialog/s3optionseventmodel.h"
#include "dde/s3cmdpipe.h"
#include "widget/s3servicefunctions.h"

#include <core/s3commandtext.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A writer as another program is one: a message socket to the pipe.
int connectWriter(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class CommandPipeTest : public OverviewServerTest
{
protected:
    // The options dialog's two fields about the pipe, as it shows them.
    QStringList optionsPipeFields()
    {
        QPointer<s3DocWindow> frame = s3OpenOptionsDialog(nullptr);
        if (frame.isNull())
            return {};
        QStringList shown;
        for (const char* name : {"cmdPipeName", "isCmdPipeRunning"})
            if (s3IWidget* w = s3FrameWidgetNamed(frame, QString::fromLatin1(name)))
                shown << s3DialogFieldValue(w);
        delete frame.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }

    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Too long for a socket path: the pipe lies in the short folder in its place.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longRuntimeFolder(m_runtime.path())));
        OverviewServerTest::SetUp();
        glob::testFlags()->insert(238);
    }
    void TearDown() override
    {
        glob::testFlags()->remove(238);
        OverviewServerTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }
    QStringList ranCommands() const
    {
        QStringList out;
        for (const QString& line : overviewTrace().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("commandOverviewEventModel::slotDoCommand(\"")))
                out << line.mid(42, line.size() - 44);
        return out;
    }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
};

TEST_P(CommandPipeTest, LinesRunInOrderAndBadMessagesAreRefused)
{
    ASSERT_NE(logIn(), nullptr) << overviewTrace().toStdString();
    s3CmdPipe* pipe = s3TheCmdPipe();
    ASSERT_TRUE(waitFor([&] { return pipe->isReady(); }));
    EXPECT_TRUE(pipe->name().startsWith(QLatin1String("\\\\.\\pipe\\vozugui-cmdpipe-"))) << pipe->name().toStdString();
    EXPECT_EQ(optionsPipeFields(), (QStringList{pipe->name(), s3BoolText(true)}));
    const QString done = m_dir.filePath(QStringLiteral("done"));
    struct Case
    {
        const char* label;
        QByteArray message;
        QStringList commands;
    };
    const QByteArray exact = "%/usr/bin/true exact" + QByteArray(1024 - 20, ' ');
    const Case cases[] = {
        {"two lines", "%/usr/bin/true one\r\n  %/usr/bin/true two  \n", {"%/usr/bin/true one", "%/usr/bin/true two"}},
        {"no operation and blanks", "CommandPipeNoOperation\n   \n\nCommandPipeNoOperation", {}},
        {"control characters", "%/usr/bin/true \x1b[2J\n%/usr/bin/true after", {"%/usr/bin/true after"}},
        // A NUL would end the text for one reader and not for another: refused whole, never cut.
        {"a NUL inside", QByteArray("%/usr/bin/true kept\0%/usr/bin/true cut", 38), {}},
        {"a NUL after a quoted command", QByteArray("\"%/usr/bin/true quoted\"\0junk", 28), {}},
        {"a NUL ending the text", QByteArray("%/usr/bin/true ended\0", 21), {"%/usr/bin/true ended"}},
        {"exactly the largest message", exact, {"%/usr/bin/true exact"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        overviewTrace().clear();
        // A writer of its own: one idle between the cases would be cut off.
        const int writer = connectWriter(pipe->socketPath());
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::send(writer, c.message.constData(), size_t(c.message.size()), 0), c.message.size());
        const QByteArray marker = "%/usr/bin/touch " + QFile::encodeName(done);
        QFile::remove(done);
        ASSERT_EQ(::send(writer, marker.constData(), size_t(marker.size()), 0), marker.size());
        ASSERT_TRUE(waitFor([&] { return QFile::exists(done); })) << overviewTrace().toStdString();
        EXPECT_EQ(ranCommands(), c.commands + QStringList{QString::fromUtf8(marker)});
        EXPECT_EQ(overviewTrace().contains(QLatin1String("line refused: a NUL inside the message")),
                  c.message.left(c.message.size() - 1).contains('\0'))
            << overviewTrace().toStdString();
        ::close(writer);
    }

    // One byte too many: dropped whole, with a trace, and the writer disconnected.
    overviewTrace().clear();
    const int writer = connectWriter(pipe->socketPath());
    ASSERT_GE(writer, 0);
    const QByteArray tooLong = "%/usr/bin/true long" + QByteArray(1025 - 19, ' ');
    ASSERT_EQ(::send(writer, tooLong.constData(), size_t(tooLong.size()), 0), tooLong.size());
    char byte = 0;
    EXPECT_EQ(::recv(writer, &byte, 1, 0), 0);
    EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("message of 1025 bytes refused")); }));
    EXPECT_TRUE(ranCommands().isEmpty());
    ::close(writer);

    // A process of another user cannot reach the pipe.
    if (::getuid() == 0) {
        const QString path = pipe->socketPath();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            ::_exit(connectWriter(path) >= 0 ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // Once closed, nothing reaches the client any more.
    pipe->close();
    EXPECT_FALSE(pipe->isOpen());
    EXPECT_EQ(optionsPipeFields(), (QStringList{pipe->name(), s3BoolText(false)}));
    EXPECT_LT(connectWriter(pipe->socketPath()), 0);
}

// Four writers that connect and send nothing held every instance: the pipe
// heard no one else. A writer idle for the bound is cut off.
TEST_P(CommandPipeTest, IdleWritersAreCutOffSoThatOthersAreHeard)
{
    ASSERT_NE(logIn(), nullptr) << overviewTrace().toStdString();
    s3CmdPipe* pipe = s3TheCmdPipe();
    ASSERT_TRUE(waitFor([&] { return pipe->isReady(); }));
    std::vector<int> idle;
    for (int i = 0; i < s3PipeServer::instances; ++i) {
        idle.push_back(connectWriter(pipe->socketPath()));
        ASSERT_GE(idle.back(), 0);
    }
    const int writer = connectWriter(pipe->socketPath());
    ASSERT_GE(writer, 0);
    const QString done = m_dir.filePath(QStringLiteral("heard"));
    const QByteArray line = "%/usr/bin/touch " + QFile::encodeName(done);
    ASSERT_EQ(::send(writer, line.constData(), size_t(line.size()), 0), line.size());
    EXPECT_TRUE(waitFor([&] { return QFile::exists(done); }, 4 * s3PipeServer::idleWriterMs))
        << overviewTrace().toStdString();
    EXPECT_TRUE(overviewTrace().contains(
        QStringLiteral("writer sent nothing for %1 ms, disconnected").arg(s3PipeServer::idleWriterMs)))
        << overviewTrace().toStdString();
    // The idle ones learn it: their end is closed.
    char byte = 0;
    for (int fd : idle) {
        EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0);
        ::close(fd);
    }
    ::close(writer);
}

// The pipe keeps the same-user rule for a program's own lines ("%" runs, as
// above), but a line that is a link is a link: it starts no program, reaches
// no diagnostic command, and one with a control byte in its command is refused.
TEST_P(CommandPipeTest, ALinkWrittenIntoThePipeIsRefusedAsALink)
{
    ASSERT_NE(logIn(), nullptr) << overviewTrace().toStdString();
    s3CmdPipe* pipe = s3TheCmdPipe();
    ASSERT_TRUE(waitFor([&] { return pipe->isReady(); }));
    const QString made = m_dir.filePath(QStringLiteral("made-by-link"));
    const QByteArray file = QFile::encodeName(made);
    const QByteArray lines[] = {"vozuurl:%25/usr/bin/touch%20" + file, "VOZUURL:%25/usr/bin/touch%20" + file,
                                "vozuurl:JetztDiagnosemeldungAusgeben",
                                // guilaunch's schemes, and control bytes that would cut the command.
                                "vyx:%25/usr/bin/touch%20" + file, "VoZuCmD:JetztDiagnosemeldungAusgeben",
                                "vozuurl:%22%25/usr/bin/touch%20" + file + "%22%00",
                                "vyx:%22%25/usr/bin/touch%20" + file + "%00%22", "vozucmd:'%25/usr/bin/touch%20" + file + "'%01",
                                "VYX:%22%25/usr/bin/touch%20" + file + "%22%0A", "vozuurl:%22%25/usr/bin/touch%20" + file + "%22%7F"};
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.constData());
        overviewTrace().clear();
        const int writer = connectWriter(pipe->socketPath());
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::send(writer, line.constData(), size_t(line.size()), 0), line.size());
        EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("s3CommandManager::doKommando() refused")); }))
            << overviewTrace().toStdString();
        ::close(writer);
    }
    EXPECT_FALSE(QFile::exists(made));
}

// The pipe's trace (flag 238) wrote each line as it came, a link's password
// included, and so did the refusal of a line with a control character, which
// is written whatever the flags. Both show the password as the one mask,
// whole, as the link reader reads the pairs; the link's command still runs.
TEST_P(CommandPipeTest, APasswordInAPipeMessageReachesNoTrace)
{
    ASSERT_NE(logIn(), nullptr) << overviewTrace().toStdString();
    s3CmdPipe* pipe = s3TheCmdPipe();
    ASSERT_TRUE(waitFor([&] { return pipe->isReady(); }));
    glob::testFlags()->insert(111);
    const QByteArray lines[] = {"vozuurl:ARTIKEL?PASSWORD=Pw1x&Qz9y&DEBUG=1",
                                "vozuurl:ARTIKEL?DDE=X&%50ASSWORD=Pw1x%26Qz9y\nVOZUURL:ARTIKEL?Password=Pw1x&Qz9y\x01"};
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.constData());
        overviewTrace().clear();
        const int writer = connectWriter(pipe->socketPath());
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::send(writer, line.constData(), size_t(line.size()), 0), line.size());
        EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("ARTIKEL")) && ranCommands().size() == 1; }))
            << overviewTrace().toStdString();
        ::close(writer);
        EXPECT_TRUE(overviewTrace().contains(QStringLiteral("ASSWORD=") + QLatin1String(s3SecretMask))) << overviewTrace().toStdString();
        for (const char* secret : {"Pw1x", "Qz9y"})
            EXPECT_FALSE(overviewTrace().contains(QLatin1String(secret))) << secret << "\n"
                                                                          << overviewTrace().toStdString();
    }
    EXPECT_TRUE(overviewTrace().contains(QLatin1String("line refused: control characters"))) << overviewTrace().toStdString();
    glob::testFlags()->remove(111);
}

INSTANTIATE_TEST_SUITE_P(Looks, CommandPipeTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Native"); });

} // namespace
