// MapiMailer run as a process: a job file in, a MIME mail in the outbox, and
// for every failure its box, its text and its own exit code.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <QJsonArray>

#ifdef MAPIMAILER_PATH

namespace {

// One job that uses the sending path in full: the mail is read back as JSON by onlyMailOf and
// compared field by field, then the log is checked for the steps that leave no trace in the mail.
TEST(MapiMailer, CyrillicSubjectBodyAndThreeAttachmentsArriveUnchanged)
{
    QTemporaryDir dir;
    // Each of the 256 byte values, among them NUL, CR and LF, 40 times over: 10240 bytes that any
    // text conversion on the way would change.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    const QByteArray pdf = "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\r\n";
    writeTestFile(dir, "bytes.bin", allBytes.repeated(40));
    writeTestFile(dir, QStringLiteral("Счёт.pdf"), pdf);
    // The folder has to exist before notes.txt can be written into it, and the job's path
    // "sub\..\sub/notes.txt" also runs through it, with both kinds of separators.
    QDir(dir.path()).mkpath("sub");
    writeTestFile(dir, "sub/notes.txt", "line\r\n");
    const QString subject = QStringLiteral("Счёт № 17 за октябрь – пожалуйста, оплатите до пятницы; "
                                           "с уважением, бухгалтерия ООО «Ромашка»");
    // Non-ASCII text goes into the job as UTF-8 without a byte order mark, so the program has to
    // recognise the encoding by itself.
    const QByteArray job = "[VODIDIDU]\r\nSEND=1\r\nDEBUG=1\r\nHTMLBODY=1\r\nUSESIGNATURE=1\r\n"
                           "TO1=Иван Петров <ivan@example.com>\r\nCC1=buh@example.com\r\nBCC1=archiv@example.com\r\n"
                           "SUBJECT=" +
                           subject.toUtf8() + "\r\n"
                                              "BODY=<p>Добрый день,</p>;<p>счёт во вложении.</p>\r\n"
                                              "BODYZ1=--\r\nBODYZ2=<b>Мария Иванова</b>, бухгалтерия\r\n"
                                              "ATTACHMENT1=bytes.bin\r\nATTACHMENT2=Счёт.pdf\r\nATTACHMENT3=sub\\..\\sub/notes.txt\r\n";
    const QString jobFile = writeTestFile(dir, "job.aml", job);

    // Started from another folder: the attachments are found beside the job.
    const HelperRun run = runHelper(buildPath(MAPIMAILER_PATH), {jobFile}, dir, QDir::rootPath());
    const QJsonObject mail = onlyMailOf(run, dir);
    // An empty object means there is no mail to compare, so the test stops here instead of
    // reporting each field.
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_EQ(subject, mail["subject"].toString());
    EXPECT_EQ(QStringLiteral("Иван Петров <ivan@example.com>"), mail["to"].toString());
    EXPECT_EQ(QStringLiteral("buh@example.com"), mail["cc"].toString());
    // A mail sent at once carries no blind copy header.
    EXPECT_EQ(QString(), mail["bcc"].toString());
    // The ";" in BODY became a plain line break although HTMLBODY is 1, and BODYZ1 and BODYZ2
    // follow on lines of their own. OutlookMailer's test expects <BR> at that place.
    EXPECT_EQ(QStringLiteral("<p>Добрый день,</p>\n<p>счёт во вложении.</p>\n--\n<b>Мария Иванова</b>, бухгалтерия"),
              mail["body"].toString());
    const QJsonArray attachments = mail["attachments"].toArray();
    // The size must hold before the loop, which indexes both lists up to 2.
    ASSERT_EQ(3, attachments.size());
    // The order is that of the ATTACHMENT numbers. The third name is the last part of its path,
    // without the folder.
    const QList<QPair<QString, QByteArray>> expected{
        {"bytes.bin", allBytes.repeated(40)}, {QStringLiteral("Счёт.pdf"), pdf}, {"notes.txt", "line\r\n"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].first, attachments[i].toObject()["name"].toString());
        // Hex digits are plain ASCII, so toLatin1 loses nothing, and a difference in binary data
        // stays readable in the failure message.
        EXPECT_EQ(expected[i].second.toHex(), attachments[i].toObject()["hex"].toString().toLatin1());
    }
    const QString log = QString::fromUtf8(readTestFile(dir.filePath("mapimailer.log")));
    const QString own = ownLogLines(dir.filePath("mapimailer.log"), "gui.mapimailer");
    EXPECT_TRUE(own.startsWith(QStringLiteral("Reading parameter from file ") + jobFile + "\r\n")) << own.toStdString();
    // The mail just sent shows no blind copy, so the log is where the test sees that BCC1 was
    // read.
    EXPECT_TRUE(own.contains(QStringLiteral("Adding BCC Recipient [archiv@example.com]\r\n")));
    EXPECT_TRUE(own.contains(QStringLiteral("Set Subject [") + subject + "]\r\n"));
    EXPECT_TRUE(own.endsWith("Sending Mail\r\nSending email OK\r\n")) << own.toStdString();
}

TEST(MapiMailer, ReportsEachFailureWithItsBoxAndExitCode)
{
    // One run of the program for each row. The rows differ in how far the program gets: no usable
    // job, a job whose body fails, a send that is refused, and a draft that succeeds.
    struct Case
    {
        const char* name;
        QByteArray job;        // empty: no job file is written
        QStringList arguments; // "JOB" stands for the job file
        int exitCode;
        // Null stands for a run that must show no box at all.
        const char* icon;
        // An empty start accepts whatever text the box holds, so those rows check the icon alone.
        QString boxText; // the start of the box's text
        int mails;
        // Empty means that no own line may be logged. DraftWithoutDebug relies on this:
        // "DEBUG=true" does not switch the flag on, while "1" and "y" do.
        QString logTail;
    } cases[] = {
        {"NoArgument", "", {}, 1, "warning", "", 0, ""},
        {"MissingJob", "", {"JOB"}, 1, "warning", "", 0, ""},
        {"Help", "", {"--help"}, 0, "information", "", 0, ""},
        {"MissingBodyFile", "[VODIDIDU]\nTO1=a@example.com\nBODYFILE=gone.txt\nDEBUG=1\n", {"JOB"}, 3, "critical", "Couldn't find body file gone.txt", 0, "Reading parameter from file JOB\r\n"},
        {"SendWithoutRecipient", "[VODIDIDU]\nSEND=1\nDEBUG=y\n", {"JOB"}, 255, "critical", "Couldn't send email: Invalid recipients [25]", 0, "Couldn't send email: Invalid recipients [25]\r\n"},
        {"DraftWithoutDebug", "[VODIDIDU]\nBCC1=x@example.com\nDEBUG=true\n", {"JOB"}, 0, nullptr, "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps mails and log lines of one run out of the counts of the
        // next.
        QTemporaryDir dir;
        // The path is made even when no file is written: MissingJob passes the name of a file that
        // isn't there.
        const QString jobFile = dir.filePath("job.aml");
        if (!c.job.isEmpty())
            writeTestFile(dir, "job.aml", c.job);
        QStringList arguments = c.arguments;
        // Replaces the text inside each argument, so "--help" passes through unchanged.
        arguments.replaceInStrings("JOB", jobFile);
        const HelperRun run = runHelper(buildPath(MAPIMAILER_PATH), arguments, dir);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
        if (c.icon) {
            ASSERT_EQ(1, run.boxes.size());
            EXPECT_EQ(QString(c.icon), run.boxes[0]["icon"].toString());
            EXPECT_TRUE(run.boxes[0]["text"].toString().startsWith(c.boxText))
                << run.boxes[0]["text"].toString().toStdString();
        } else {
            EXPECT_TRUE(run.boxes.isEmpty());
        }
        EXPECT_EQ(c.mails, outboxFiles(dir).size());
        // Without the debug switch the program's own lines stay out of the log.
        const QString own = ownLogLines(dir.filePath("mapimailer.log"), "gui.mapimailer");
        QString tail = c.logTail;
        // The log names the job by its full path, which is known only at run time.
        tail.replace("JOB", jobFile);
        EXPECT_TRUE(tail.isEmpty() ? own.isEmpty() : own.endsWith(tail)) << own.toStdString();
    }
}

// Without SEND the mail is left as a draft. The blind copy has to stay in it, or the address would
// be lost before the user sends it; compare the sent mail above, where bcc is empty.
TEST(MapiMailer, ADraftKeepsItsBlindCopiesAndOpensUnsent)
{
    QTemporaryDir dir;
    const QString jobFile = writeTestFile(dir, "job.aml", "[VODIDIDU]\nTO1=a@example.com\nBCC1=b@example.com\n");
    const QJsonObject mail = onlyMailOf(runHelper(buildPath(MAPIMAILER_PATH), {jobFile}, dir), dir);
    ASSERT_FALSE(mail.isEmpty());
    // The job has no SUBJECT key, which gives this text. A key that is there but empty gives an
    // empty subject.
    EXPECT_EQ(QStringLiteral("(no subject)"), mail["subject"].toString());
    EXPECT_EQ(QStringLiteral("b@example.com"), mail["bcc"].toString());
    EXPECT_EQ(QStringLiteral("1"), mail["unsent"].toString());
    EXPECT_EQ(QStringLiteral("text/plain"), mail["type"].toString());
}

} // namespace

#endif
