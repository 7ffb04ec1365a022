// Both mailers given hostile jobs, run as processes: a body file or attachment
// that is no regular file or too large, addresses with control characters,
// header texts of any length and content. Each refusal has its box and exit
// code and never hangs; a mail that goes out parses cleanly with Python's
// e-mail package and keeps every line within 78 characters.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <QJsonArray>

#include <sys/stat.h>

#if defined(MAPIMAILER_PATH) && defined(OUTLOOKMAILER_PATH)

namespace {

struct Mailer
{
    const char* name;
    QString program;
    QString workingFolder; // where OutlookMailer finds its message dictionary
};

const Mailer kMailers[] = {{"MapiMailer", buildPath(MAPIMAILER_PATH), QString()},
                           {"OutlookMailer", buildPath(OUTLOOKMAILER_PATH), buildpaths::buildDir()}};

HelperRun runMailer(const Mailer& mailer, const QTemporaryDir& dir, const QByteArray& job)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("WINVYX_OUTLOOK_PROFILE"), writeTestFile(dir, "profile.json", "{}"));
    return runHelper(mailer.program, {writeTestFile(dir, "job.aml", job)}, dir, mailer.workingFolder, env);
}

// The files a job may name that are no regular file, or too large to take.
void placeHostileFiles(const QTemporaryDir& dir)
{
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    // Sparse: the size is there, the disk blocks are not.
    for (const auto& [name, size] : {std::pair<const char*, qint64>{"body16.txt", 16 * 1024 * 1024 + 1},
                                     std::pair<const char*, qint64>{"big64.bin", 64 * 1024 * 1024 + 1}}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    }
}

TEST(HostileMailJobs, BodyFilesAndAttachmentsThatAreNoRegularFileOrTooLargeAreRefused)
{
    struct Case
    {
        const char* name;
        QByteArray job;
        int mapiExit;
        QString mapiBox;
        int outlookExit;
        QString outlookBox; // DIR: the test's folder
    } cases[] = {
        {"BodyFifo", "BODYFILE=fifo\n", 3, "Couldn't read body file fifo: it is not a regular file", 3,
         "Couldn't read body file fifo: it is not a regular file"},
        {"BodyDevZero", "BODYFILE=/dev/zero\n", 3, "Couldn't read body file /dev/zero: it is not a regular file", 3,
         "Couldn't read body file /dev/zero: it is not a regular file"},
        {"BodyFolder", "BODYFILE=folder\n", 3, "Couldn't read body file folder: it is not a regular file", 3,
         "Couldn't read body file folder: it is not a regular file"},
        {"BodyTooLarge", "BODYFILE=body16.txt\n", 3, "Couldn't read body file body16.txt: it is larger than 16 MiB",
         3, "Couldn't read body file body16.txt: it is larger than 16 MiB"},
        {"AttachmentFifo", "ATTACHMENT1=fifo\n", 255, "Couldn't send email: A specified attachment was not found [11]",
         6, "Couldn't send email: Cannot attach DIR/fifo: it is not a regular file"},
        {"AttachmentDevZero", "ATTACHMENT1=/dev/zero\n", 255,
         "Couldn't send email: A specified attachment was not found [11]", 6,
         "Couldn't send email: Cannot attach /dev/zero: it is not a regular file"},
        {"AttachmentFolder", "ATTACHMENT1=folder\n", 255,
         "Couldn't send email: A specified attachment was not found [11]", 6,
         "Couldn't send email: Cannot attach DIR/folder: it is not a regular file"},
        {"AttachmentsTooLarge", "ATTACHMENT1=big64.bin\n", 255, "Couldn't send email: Attachment open failure [12]", 6,
         "Couldn't send email: Cannot attach DIR/big64.bin: the attachments are larger than 64 MiB"},
    };
    QTemporaryDir dir;
    placeHostileFiles(dir);
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            for (const QString& mail : outboxFiles(dir))
                QFile::remove(mail);
            const bool mapi = &mailer == &kMailers[0];
            const HelperRun run = runMailer(mailer, dir, "[VODIDIDU]\nTO1=a@example.com\n" + c.job);
            EXPECT_EQ(mapi ? c.mapiExit : c.outlookExit, run.exitCode) << run.output.toStdString();
            ASSERT_EQ(1, run.boxes.size()) << run.output.toStdString();
            QString box = mapi ? c.mapiBox : c.outlookBox;
            EXPECT_EQ(box.replace("DIR", dir.path()), run.boxes[0]["text"].toString());
            EXPECT_TRUE(outboxFiles(dir).isEmpty());
        }
    }
}

TEST(HostileMailJobs, AnAddressNoMailCanCarryIsRefused)
{
    struct Case
    {
        const char* name;
        QByteArray recipient;
        QString outlookReason; // after "Couldn't send email: The "
        bool outlookOnly;      // Simple MAPI has no reply address
    } cases[] = {
        {"VerticalTabInAddress", "TO1=a\x0b@example.com\n", "address a?@example.com holds a control character", false},
        {"FormFeedInAddress", "CC1=a@exa\x0cmple.com\n", "address a@exa?mple.com holds a control character", false},
        {"EscapeInName", "TO1=Max \x1b[31m Muster <max@example.com>\n",
         "address Max ?[31m Muster <max@example.com> holds a control character", false},
        {"NulInAddress", QByteArray("TO1=a\0@example.com\n", 19), "address a?@example.com holds a control character",
         false},
        {"DelInReplyAddress", "REPLY-TO1=a\x7f@example.com\n", "address a?@example.com holds a control character",
         true},
        {"AddressOf300Letters", "TO1=" + QByteArray(288, 'a') + "@example.com\n",
         "address " + QString(40, 'a') + "... is longer than 254 characters", false},
        {"NameOf301Bytes", "TO1=" + QByteArray(301, 'N') + " <n@example.com>\n",
         "name of the address n@example.com is longer than 300 bytes", false},
    };
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            const bool mapi = &mailer == &kMailers[0];
            if (mapi && c.outlookOnly)
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            QTemporaryDir dir;
            const HelperRun run = runMailer(mailer, dir, "[VODIDIDU]\nSUBJECT=x\n" + c.recipient);
            EXPECT_EQ(mapi ? 255 : 6, run.exitCode) << run.output.toStdString();
            ASSERT_EQ(1, run.boxes.size());
            EXPECT_EQ(mapi ? QStringLiteral("Couldn't send email: Invalid recipients [25]")
                           : QStringLiteral("Couldn't send email: The ") + c.outlookReason,
                      run.boxes[0]["text"].toString());
            EXPECT_TRUE(outboxFiles(dir).isEmpty());
        }
    }
}

TEST(HostileMailJobs, LongAndControlFilledHeaderTextsAreFoldedOrEncoded)
{
    const QString longName = QStringLiteral("Сч") + QString(118, QChar(0x0451)); // 240 bytes of UTF-8
    struct Case
    {
        const char* name;
        QString subject;
        QString to;
        QString attachment;   // a file of that name beside the job
        bool within78 = true; // else within 998
    } cases[] = {
        {"SubjectOf5000Letters", QString(5000, QLatin1Char('x')), "a@example.com", ""},
        {"SubjectOf1000Words", QStringLiteral("Wort ").repeated(999) + "Ende", "a@example.com", ""},
        {"SubjectWithControls", QStringLiteral("a\x0b"
                                               "b\x0c"
                                               "c\x01"
                                               "d\x7f"
                                               "e\x1b"
                                               "f\x85"
                                               "g"),
         "a@example.com", ""},
        {"SubjectThatLooksEncoded", "=?UTF-8?B?SGFjaw==?= and so on", "a@example.com", ""},
        {"LongCyrillicSubject", QStringLiteral("Счёт за октябрь, ").repeated(40) + "конец", "a@example.com", ""},
        {"NameOf40Words", "x", QStringLiteral("Frau ") + QStringLiteral("Maria ").repeated(39) + "Muster <m@example.com>", ""},
        // A name goes as one encoded word, so its line may pass 78.
        {"LongCyrillicName", "x", QStringLiteral("Мария ").repeated(20) + "Иванова <m@example.com>", "", false},
        {"LongNonAsciiAttachmentName", "x", "a@example.com", longName + ".pdf"},
        {"LongAsciiAttachmentName", "x", "a@example.com", QString(200, QLatin1Char('n')) + ".txt"},
    };
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            QTemporaryDir dir;
            QByteArray job = "[VODIDIDU]\nSUBJECT=" + c.subject.toUtf8() + "\nTO1=" + c.to.toUtf8() + "\n";
            if (!c.attachment.isEmpty()) {
                writeTestFile(dir, c.attachment, "attached");
                job += "ATTACHMENT1=" + c.attachment.toUtf8() + "\n";
            }
            const QJsonObject mail = onlyMailOf(runMailer(mailer, dir, job), dir);
            ASSERT_FALSE(mail.isEmpty());
            EXPECT_EQ(QString(), mailLineProblems(readTestFile(outboxFiles(dir).value(0)), c.within78 ? 78 : 998));
            EXPECT_EQ(c.subject, mail["subject"].toString());
            EXPECT_EQ(c.to, mail["to"].toString());
            const QJsonArray attachments = mail["attachments"].toArray();
            ASSERT_EQ(c.attachment.isEmpty() ? 0 : 1, attachments.size());
            if (!c.attachment.isEmpty()) {
                EXPECT_EQ(c.attachment, attachments[0].toObject()["name"].toString());
            }
        }
    }
}

} // namespace

#endif
