// OutlookMailer run as a process against the platform's Outlook: the mail it
// composes (parsed back by Python's e-mail package), its log, and for every
// failure its box and its own exit code.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#if defined(OUTLOOKMAILER_PATH)

namespace {

// One account, one address book entry and a signature in both forms. Jobs refer to the first two
// by their display names, so a test can see whether names are resolved to addresses. In the raw
// string "\n" stays two characters, which JSON then reads as a line break.
const QByteArray kProfile = R"({"version": "16.0.5000.1000",
  "accounts": [{"DisplayName": "Vertrieb", "SmtpAddress": "vertrieb@example.com"}],
  "addressList": [{"name": "Max Muster", "Alias": "mm", "PrimarySmtpAddress": "max.muster@example.com"}],
  "signature": {"html": "<html><head><style>p{}</style></head><body lang=DE><p>-- <br>Мария</p></body></html>",
                "text": "-- \nМария"}})";

// The set returned holds this one variable and is no copy of the test's own environment. The
// profile lies in dir, so dir has to live until the program has ended.
QProcessEnvironment withProfile(const QTemporaryDir& dir, const QByteArray& profile)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("WINVYX_OUTLOOK_PROFILE"), writeTestFile(dir, "profile.json", profile));
    return env;
}

// A signed HTML mail with sender, recipients and attachments, checked both in the mail that
// arrives and in the complete log.
TEST(OutlookMailer, HtmlBodyGoesInsideTheSignedDocumentWithSenderRecipientsAndAttachments)
{
    QTemporaryDir dir;
    // The length is given because the data starts with a NUL, at which a plain C string would end.
    writeTestFile(dir, "a.bin", QByteArray("\x00\x01\xff\xfe", 4));
    writeTestFile(dir, QStringLiteral("Договор.pdf"), "%PDF-1.4\n");
    writeTestFile(dir, "c.txt", "text\n");
    const QString subject = QStringLiteral("Счёт № 17 за октябрь");
    const QString job = writeTestFile(
        dir, "job.aml",
        "[VODIDIDU]\nSEND=1\nDEBUG=1\nHTMLBODY=1\nUSESIGNATURE=1\nPRIORITY=2\nREADRECEIPT=1\n"
        "FROMADDRESS=Vertrieb\nTO1=Max Muster\nCC1=buh@example.com\nREPLY-TO1=info@example.com\n"
        "SUBJECT=" +
            subject.toUtf8() + "\nBODY=<p>Добрый день,</p>;<p>счёт во вложении.</p>\n"
                               "ATTACHMENT1=a.bin\nATTACHMENT2=Договор.pdf\nATTACHMENT3=c.txt\n");
    // Runs in the build folder, where the message dictionary is. Started elsewhere the program
    // ends with code 2, as the NoDictionary row below shows.
    const HelperRun run = runHelper(buildPath(OUTLOOKMAILER_PATH), {job}, dir, buildpaths::buildDir(), withProfile(dir, kProfile));
    const QJsonObject mail = onlyMailOf(run, dir);
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_EQ(subject, mail["subject"].toString());
    // The job says "Vertrieb" and "Max Muster"; the profile's account and address list turn them
    // into addresses. The copy address is in no list and arrives as written.
    EXPECT_EQ(QStringLiteral("vertrieb@example.com"), mail["from"].toString());
    EXPECT_EQ(QStringLiteral("max.muster@example.com"), mail["to"].toString());
    EXPECT_EQ(QStringLiteral("buh@example.com"), mail["cc"].toString());
    EXPECT_EQ(QStringLiteral("info@example.com"), mail["replyto"].toString());
    // PRIORITY=2 counts as high. Only the first character is compared, so words after the digit
    // don't matter.
    EXPECT_TRUE(mail["priority"].toString().startsWith('1'));
    // The receipt goes back to the sender's resolved address, not to the reply address.
    EXPECT_EQ(QStringLiteral("vertrieb@example.com"), mail["receipt"].toString());
    EXPECT_EQ(QStringLiteral("text/html"), mail["type"].toString());
    // The text has to land right after the opening body tag and before the signature. The style in
    // the head and the tag's lang attribute stay as they were, and the ";" became <BR>.
    EXPECT_EQ(QStringLiteral("<html><head><style>p{}</style></head><body lang=DE><p>Добрый день,</p><BR>"
                             "<p>счёт во вложении.</p><p>-- <br>Мария</p></body></html>"),
              mail["body"].toString());
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(3, attachments.size());
    // The blanks are there for reading; the mail's hex text has none.
    EXPECT_EQ(QStringLiteral("00 01 ff fe").remove(' '), attachments[0].toObject()["hex"].toString());
    EXPECT_EQ(QStringLiteral("Договор.pdf"), attachments[1].toObject()["name"].toString());
    EXPECT_EQ(QString::fromLatin1(QByteArray("text\n").toHex()), attachments[2].toObject()["hex"].toString());
    // The whole log is compared, so the order of the steps is fixed too. Names appear as the job
    // wrote them, unresolved, and attachments with their full path. Priority and read receipt
    // leave no line.
    EXPECT_EQ(QStringLiteral("Reading parameter from file ") + job + "\r\nOffice Version found: 16.0.5000.1000\r\nOriginator [Vertrieb]\r\n"
                                                                     "Adding Recipient [Max Muster]\r\nAdding Copy Recipient [buh@example.com]\r\n"
                                                                     "Adding Reply Recipient [info@example.com]\r\nAdding Subject [" +
                  subject + "]\r\n"
                            "Adding Body [<p>Добрый день,</p><BR><p>счёт во вложении.</p>]\r\n"
                            "Attaching [" +
                  dir.filePath("a.bin") + "]\r\nAttaching [" + dir.filePath(QStringLiteral("Договор.pdf")) + "]\r\nAttaching [" + dir.filePath("c.txt") + "]\r\n",
              ownLogLines(dir.filePath("outlookmailer.log"), "gui.outlookmailer"));
}

TEST(OutlookMailer, ReportsEachFailureWithItsBoxAndExitCode)
{
    // The rows follow the program's course: dictionary, Outlook, mail item, body file, recipients.
    // ShownWithoutRecipients is the success among them, since a mail that is only shown needs no
    // recipient yet.
    struct Case
    {
        const char* name;
        // Two rows bring their own: "installed": false for a missing Outlook, and "noSession":
        // true for an Outlook that creates no item.
        QByteArray profile;
        QByteArray job;
        bool inBuildDir; // where the message dictionary is
        int exitCode;
        // Compared in full, not just by its start as in MapiMailer's test.
        QString box; // empty: no box
        int mails;
    } cases[] = {
        {"NoOutlook", R"({"installed": false})", "[VODIDIDU]\nTO1=a@example.com\n", true, 4,
         "MS Outlook not found. Please install MS Outlook first.", 0},
        {"NoSession", R"({"noSession": true})", "[VODIDIDU]\nTO1=a@example.com\n", true, 5,
         "Couldn't send email: Outlook created no mail item.", 0},
        {"MissingBodyFile", kProfile, "[VODIDIDU]\nBODYFILE=gone.txt\nDEBUG=1\n", true, 3,
         "Couldn't find body file gone.txt", 0},
        {"UnknownRecipientOnSend", kProfile, "[VODIDIDU]\nSEND=1\nTO1=Nobody Known\nDEBUG=1\n", true, 255,
         "Couldn't send email: At least one originator or recipient is invalid.", 0},
        {"ShownWithoutRecipients", kProfile, "[VODIDIDU]\nSUBJECT=x\n", true, 0, "", 1},
        {"NoDictionary", kProfile, "[VODIDIDU]\nTO1=a@example.com\n", false, 2, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString job = writeTestFile(dir, "job.aml", c.job);
        // The temporary folder holds no dictionary, which is what the NoDictionary row needs.
        const HelperRun run = runHelper(buildPath(OUTLOOKMAILER_PATH), {job}, dir, c.inBuildDir ? buildpaths::buildDir() : dir.path(),
                                        withProfile(dir, c.profile));
        EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
        // NoDictionary meets neither branch: its text is empty but it runs outside the build
        // folder. For that row the boxes are left unchecked, and exit code and mail count decide.
        if (c.box.isEmpty() && c.inBuildDir) {
            EXPECT_TRUE(run.boxes.isEmpty());
        } else if (!c.box.isEmpty()) {
            ASSERT_EQ(1, run.boxes.size());
            EXPECT_EQ(c.box, run.boxes[0]["text"].toString());
            EXPECT_EQ(QString("critical"), run.boxes[0]["icon"].toString());
        }
        EXPECT_EQ(c.mails, outboxFiles(dir).size());
        // Only the rows with codes 3 and 255 set DEBUG=1, so the log is checked for those two
        // alone.
        const QString own = ownLogLines(dir.filePath("outlookmailer.log"), "gui.outlookmailer");
        if (c.exitCode == 3) {
            // A body file error stops before any field is set.
            EXPECT_TRUE(own.endsWith("Office Version found: 16.0.5000.1000\r\n")) << own.toStdString();
        } else if (c.exitCode == 255) {
            // A refused send is logged with the same text that the box shows. The body file error
            // above is not: there the version line stays the last one.
            EXPECT_TRUE(own.endsWith(c.box + "\r\n")) << own.toStdString();
        }
    }
}

} // namespace

#endif
