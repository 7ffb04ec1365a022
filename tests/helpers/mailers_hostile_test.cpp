// Both mailers given hostile jobs, run as processes: a body file or attachment
// that is no regular file or too large, addresses with control characters,
// header texts of any length and content. Each refusal has its box and exit
// code and never hangs; a mail that goes out parses cleanly with Python's
// e-mail package and keeps every line within 78 characters.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <QJsonArray>

#if defined(MAPIMAILER_PATH) && defined(OUTLOOKMAILER_PATH)

namespace {

// One program under test and the folder it starts in; an empty workingFolder makes runHelper start
// it in the test's own folder. Relative file names in a job do not follow that folder:
// OutlookMailer runs in the build folder, yet for ATTACHMENT1=fifo its box must name DIR/fifo,
// beside the job.
struct Mailer
{
    const char* name;
    QString program;
    QString workingFolder; // where OutlookMailer finds its message dictionary
};

// The order matters: the tests below recognise MapiMailer by its address, &kMailers[0], and pick
// the expected exit code and box text by that.
const Mailer kMailers[] = {{"MapiMailer", buildPath(MAPIMAILER_PATH), QString()},
                           {"OutlookMailer", buildPath(OUTLOOKMAILER_PATH), buildpaths::buildDir()}};

// Writes the job as raw bytes, so a test chooses the encoding, and runs the mailer on it. Both
// files are rewritten on each call, so one folder can serve several runs. Both mailers get the
// same environment; the extra values are applied after runHelper's own, so the mail still goes to
// the outbox in dir.
HelperRun runMailer(const Mailer& mailer, const QTemporaryDir& dir, const QByteArray& job)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("WINVYX_OUTLOOK_PROFILE"), writeTestFile(dir, "profile.json", "{}"));
    return runHelper(mailer.program, {writeTestFile(dir, "job.aml", job)}, dir, mailer.workingFolder, env);
}

// The files a job may name that are no regular file, or too large to take.
void placeHostileFiles(const QTemporaryDir& dir)
{
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void.
    ASSERT_TRUE(makeFifo(dir.filePath("fifo")));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    // One byte past the limit, 16777217 against 16777216, so a limit checked even slightly too
    // high shows up. The file is sparse and takes next to no disk space; the same holds for the 64
    // MiB one.
    ASSERT_TRUE(makeSparseFile(dir.filePath("body16.txt"), 16 * 1024 * 1024 + 1));
    ASSERT_TRUE(makeSparseFile(dir.filePath("big64.bin"), 64 * 1024 * 1024 + 1));
}

// A bad body file stops both mailers alike, with exit 3 and the same text. A bad attachment is
// reported by each in its own way: MapiMailer exits with 255 and gives a Simple MAPI error text
// with its number, OutlookMailer exits with 6 and names the file and the reason.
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
        {"BodyFifo", "BODYFILE=fifo\n", 3, "Couldn't read body file fifo: Not a regular file", 3,
         "Couldn't read body file fifo: Not a regular file"},
        {"BodyDevZero", "BODYFILE=/dev/zero\n", 3, "Couldn't read body file /dev/zero: Not a regular file", 3,
         "Couldn't read body file /dev/zero: Not a regular file"},
        {"BodyFolder", "BODYFILE=folder\n", 3, "Couldn't read body file folder: Is a folder", 3,
         "Couldn't read body file folder: Is a folder"},
        {"BodyTooLarge", "BODYFILE=body16.txt\n", 3, "Couldn't read body file body16.txt: File is larger than 16 MiB",
         3, "Couldn't read body file body16.txt: File is larger than 16 MiB"},
        {"AttachmentFifo", "ATTACHMENT1=fifo\n", 255, "Couldn't send email: A specified attachment was not found [11]",
         6, "Couldn't send email: Cannot attach DIR/fifo: Not a regular file"},
        {"AttachmentDevZero", "ATTACHMENT1=/dev/zero\n", 255,
         "Couldn't send email: A specified attachment was not found [11]", 6,
         "Couldn't send email: Cannot attach /dev/zero: Not a regular file"},
        {"AttachmentFolder", "ATTACHMENT1=folder\n", 255,
         "Couldn't send email: A specified attachment was not found [11]", 6,
         "Couldn't send email: Cannot attach DIR/folder: Is a folder"},
        {"AttachmentsTooLarge", "ATTACHMENT1=big64.bin\n", 255, "Couldn't send email: Attachment open failure [12]", 6,
         "Couldn't send email: Cannot attach DIR/big64.bin: the attachments are larger than 64 MiB"},
    };
    // The hostile files are made once and shared by all runs, since no run is expected to change
    // them. The outbox is shared too, and so has to be emptied before each run.
    QTemporaryDir dir;
    placeHostileFiles(dir);
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            // A mail that an earlier run wrongly sent would otherwise fail the outbox check of the
            // runs after it as well.
            for (const QString& mail : outboxFiles(dir))
                QFile::remove(mail);
            // Compares addresses, so the loop has to take the mailer by reference; a copy would
            // never be equal to the array's first element.
            const bool mapi = &mailer == &kMailers[0];
            // The recipient is a good one, so the file named in c.job is the only thing left to
            // refuse.
            const HelperRun run = runMailer(mailer, dir, "[VODIDIDU]\nTO1=a@example.com\n" + c.job);
            EXPECT_EQ(mapi ? c.mapiExit : c.outlookExit, run.exitCode) << run.output.toStdString();
            // Has to end the test when it fails, because boxes[0] below must not be read from an
            // empty list.
            ASSERT_EQ(1, run.boxes.size()) << run.output.toStdString();
            QString box = mapi ? c.mapiBox : c.outlookBox;
            // The whole text is compared, not a part of it. The replacement changes box in place,
            // which is why it is a copy of the case's text; a text without DIR stays as it is.
            EXPECT_EQ(box.replace("DIR", dir.path()), run.boxes[0]["text"].toString());
            EXPECT_TRUE(outboxFiles(dir).isEmpty());
        }
    }
}

// Every entry is one recipient or none: an entry no mail can carry as one
// address is refused and named, by either mailer.
TEST(HostileMailJobs, AnAddressNoMailCanCarryIsRefusedAndNamed)
{
    // Control characters appear in the box as "?", and an overlong address is cut to its first 40
    // characters: 288 letters and the 12 of "@example.com" make 300, over the limit of 254. Some
    // cases give no TO1 at all, so the bad address has to be reported rather than a missing
    // recipient.
    struct Case
    {
        const char* name;
        // The job with the NUL byte passes its length, 19, because a QByteArray made from a plain
        // literal would end at the NUL and lose the rest of the address.
        QByteArray recipient; // the job's bytes: \xfc is no UTF-8, so the job is read as Windows-1252
        QString reason;       // after "The ", for both mailers
        bool outlookOnly;     // Simple MAPI has no reply address or sender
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
        {"TwoAddressesWithComma", "TO1=a@example.com, evil@example.org\n",
         "address a@example.com, evil@example.org holds more than one address", false},
        {"TwoAddressesWithoutBlank", "CC1=a@example.com,evil@example.org\n",
         "address a@example.com,evil@example.org holds more than one address", false},
        {"TwoAddressesWithSemicolon", "BCC1=a@example.com;evil@example.org\n",
         "address a@example.com;evil@example.org holds more than one address", false},
        {"AddressAfterTheBrackets", "TO1=Max <max@example.com> evil@example.org\n",
         "address Max <max@example.com> evil@example.org holds more than one address", false},
        {"UnclosedBracket", "TO1=Max Muster <max@example.com\n",
         "address Max Muster <max@example.com has a < without its >", false},
        {"UnclosedQuote", "TO1=\"Max Muster <max@example.com>\n",
         "address \"Max Muster <max@example.com> has a name whose quotes are not closed", false},
        {"EightBitUserPart", "TO1=m\xfcller@example.com\n",
         QStringLiteral("address müller@example.com holds a character outside ASCII before its @"), false},
        {"NoDomain", "TO1=max@\n", "address max@ is no mail address of the form user@domain", false},
        {"BlankInUserPart", "FROMADDRESS=Max Muster@example.com\nTO1=a@example.com\n",
         "address Max Muster@example.com is no mail address of the form user@domain", true},
    };
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            const bool mapi = &mailer == &kMailers[0];
            if (mapi && c.outlookOnly)
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            // A folder for each run, so the outbox starts empty and needs no clearing.
            QTemporaryDir dir;
            const HelperRun run = runMailer(mailer, dir, "[VODIDIDU]\nSUBJECT=x\n" + c.recipient);
            EXPECT_EQ(mapi ? 255 : 6, run.exitCode) << run.output.toStdString();
            ASSERT_EQ(1, run.boxes.size());
            // MapiMailer puts its error text and number before the shared reason. For TO1=max@ it
            // shows "Couldn't send email: Invalid recipients [25]: The address max@ is no mail
            // address of the form user@domain", OutlookMailer the same without "Invalid recipients
            // [25]: ".
            EXPECT_EQ(QStringLiteral("Couldn't send email: ") + (mapi ? "Invalid recipients [25]: The " : "The ") + c.reason,
                      run.boxes[0]["text"].toString());
            EXPECT_TRUE(outboxFiles(dir).isEmpty());
        }
    }
}

// What a mail can carry is written as one recipient: the name quoted or
// encoded as RFC 2047 asks, the address in ASCII with its domain in IDNA form.
TEST(HostileMailJobs, AnAddressGoesIntoTheMailAsOneRecipient)
{
    struct Case
    {
        const char* name;
        // The literal with "b\xfc" is split before "cher.de" because c is a hexadecimal digit and
        // would be read as part of the escape.
        QByteArray to; // the job's bytes: \xfc is no UTF-8, so the job is read as Windows-1252
        QString displayName;
        QString address;
    } cases[] = {
        {"CommaInName", "Muster, Max <max@example.com>", "Muster, Max", "max@example.com"},
        {"AddressesInQuotedName", "\"a@example.com, evil@example.org\" <max@example.com>", "a@example.com, evil@example.org", "max@example.com"},
        {"QuoteInName", "Max \"Mo\" Muster <max@example.com>", "Max \"Mo\" Muster", "max@example.com"},
        {"EightBitName", "M\xfcller <mueller@example.com>", QStringLiteral("Müller"), "mueller@example.com"},
        {"EightBitDomain", "info@b\xfc"
                           "cher.de",
         "", "info@xn--bcher-kva.de"},
        {"OnlyBrackets", "<max@example.com>", "", "max@example.com"},
        {"Bare", "max.muster+rechnung@example.com", "", "max.muster+rechnung@example.com"},
    };
    for (const Case& c : cases) {
        for (const Mailer& mailer : kMailers) {
            SCOPED_TRACE(std::string(c.name) + " " + mailer.name);
            QTemporaryDir dir;
            // onlyMailOf has already checked exit code 0, no box, exactly one mail, sound lines
            // and no defects found by Python. It returns an empty object if the run failed or left
            // another number of mails.
            const QJsonObject mail = onlyMailOf(runMailer(mailer, dir, "[VODIDIDU]\nSUBJECT=x\nTO1=" + c.to + "\n"), dir);
            ASSERT_FALSE(mail.isEmpty());
            // Comparing whole arrays also proves the count: a name with a comma that went out
            // unquoted would give Python a second entry.
            EXPECT_EQ(QJsonArray{c.address}, mail["toaddresses"].toArray());
            EXPECT_EQ(QJsonArray{c.displayName}, mail["tonames"].toArray());
            // Every header byte is ASCII: names outside it go as encoded words.
            const QByteArray bytes = readTestFile(outboxFiles(dir).value(0));
            // Takes the part before the first blank line, which is where the headers of a mail
            // end.
            const QByteArray headers = bytes.left(bytes.indexOf("\r\n\r\n"));
            // The cast is needed where char is signed: a byte such as 0xfc would be negative there
            // and pass as below 0x80.
            EXPECT_TRUE(std::all_of(headers.begin(), headers.end(), [](char b) { return uchar(b) < 0x80; }))
                << headers.toStdString();
        }
    }
}

// Each text must come back from Python exactly as the job gave it, while the raw lines stay short.
// Folding at blanks is enough for the 1000 words, but 5000 letters without a blank offer no place
// to fold and have to be encoded in pieces.
TEST(HostileMailJobs, LongAndControlFilledHeaderTextsAreFoldedOrEncoded)
{
    // With ".pdf" the name takes 244 bytes, just within the 255 that common Linux file systems
    // allow, since the file is really created.
    const QString longName = QStringLiteral("Сч") + QString(118, QChar(0x0451)); // 240 bytes of UTF-8
    struct Case
    {
        const char* name;
        // The subject with controls is written in pieces because letters such as b, c and d would
        // otherwise be read as further digits of the \x escape before them.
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
                // The file has to stand beside the job before the run, as the job names it without
                // a folder.
                writeTestFile(dir, c.attachment, "attached");
                job += "ATTACHMENT1=" + c.attachment.toUtf8() + "\n";
            }
            const QJsonObject mail = onlyMailOf(runMailer(mailer, dir, job), dir);
            ASSERT_FALSE(mail.isEmpty());
            // onlyMailOf has checked the limit of 998 already; this adds the stricter 78 wherever
            // the case does not lift it.
            EXPECT_EQ(QString(), mailLineProblems(readTestFile(outboxFiles(dir).value(0)), c.within78 ? 78 : 998));
            // Python unfolds and decodes the header. A subject that itself looks like an encoded
            // word therefore comes back unchanged only if the mailer encoded it once more.
            EXPECT_EQ(c.subject, mail["subject"].toString());
            EXPECT_EQ(c.to, mail["to"].toString());
            const QJsonArray attachments = mail["attachments"].toArray();
            ASSERT_EQ(c.attachment.isEmpty() ? 0 : 1, attachments.size());
            if (!c.attachment.isEmpty()) {
                // Names of 204 and 244 bytes cannot fit on one line of 78, so they are split in
                // the mail and must be joined again without loss.
                EXPECT_EQ(c.attachment, attachments[0].toObject()["name"].toString());
            }
        }
    }
}

// Without an outbox (the installed case) the mail waits for the user's mail
// program in a folder of the user's own, readable by the user alone, never in
// the shared temporary folder; mails of earlier days there are removed, today's
// and other files stay. The mail program (a stand-in for xdg-open here, run as
// the same user) reads the file it is handed.
TEST(HostileMailJobs, AMailForTheMailProgramIsTheUsersAlone)
{
    for (const Mailer& mailer : kMailers) {
        SCOPED_TRACE(mailer.name);
        QTemporaryDir dir;
        const QString mails = dir.filePath("cache/winvyx/mail");
        ASSERT_TRUE(QDir().mkpath(mails));
        // A folder an earlier version left open to others is made private.
        ASSERT_TRUE(QFile::setPermissions(mails, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Two days back is an earlier day at whatever hour the test runs.
        const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
        // Of the four, only the first has both a mail's name and an old date, so only it may go.
        // The second is of today, "notes.eml" is no mail, and "mail-mine.eml" lacks the 16
        // hexadecimal digits.
        for (const char* name : {"mail-0123456789abcdef.eml", "mail-fedcba9876543210.eml", "notes.eml", "mail-mine.eml"}) {
            QFile file(QDir(mails).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
            // Puts the bytes on disk before the time is set; written later, on closing, they would
            // make the file one of today again.
            file.flush();
            if (qstrcmp(name, "mail-fedcba9876543210.eml") != 0) {
                ASSERT_TRUE(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
            }
        }
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("tmp");
        // Copies the mail it is handed and notes the mode and path of the original. The note gets
        // its final name only as the last step, so once xdg-open.txt exists, it and the copy are
        // complete.
        const QString opener = writeTestFile(dir, "bin/xdg-open",
                                             "#!/bin/sh\n"
                                             "cp \"$1\" \"$0.eml\" && stat -c '%a %n' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
        ASSERT_TRUE(QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env;
        env.insert(QStringLiteral("WINVYX_OUTLOOK_PROFILE"), writeTestFile(dir, "profile.json", "{}"));
        // Replaces the outbox folder that runHelper sets by default; without this line the mail
        // would land there.
        env.insert(QStringLiteral("WINVYX_MAIL_OUTBOX"), QString());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath("cache"));
        // Puts the temporary folder inside the test's own, where the last check can see whether
        // anything was left in it.
        env.insert(QStringLiteral("TMPDIR"), dir.filePath("tmp"));
        env.insert(QStringLiteral("PATH"), dir.filePath("bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        const QString job = writeTestFile(dir, "job.aml", "[VODIDIDU]\nTO1=a@example.com\nSUBJECT=Gehalt\nBODY=private\n");
        const HelperRun run = runHelper(mailer.program, {job}, dir, mailer.workingFolder, env);
        EXPECT_EQ(0, run.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.boxes.isEmpty());
        // The mailer may end before the program it started has finished, so the note is waited
        // for.
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(opener + ".txt"); })) << "no mail program was handed the mail";
        const QString handed = QString::fromUtf8(readTestFile(opener + ".txt")).trimmed();
        // Takes everything after the first blank, so a path that holds blanks itself stays whole.
        const QString file = handed.section(' ', 1);
        EXPECT_EQ(QStringLiteral("600"), handed.section(' ', 0, 0)) << handed.toStdString();
        EXPECT_EQ(mails, QFileInfo(file).absolutePath());
        EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^mail-[0-9a-f]{16}\\.eml$"))) << file.toStdString();
        EXPECT_EQ(QStringLiteral("Gehalt"), parseWithPython(opener + ".eml")["subject"].toString());
        // Both folders have to end as 0700, the parent too, though the test made it with default
        // rights. Qt reports the rights of the current user beside those of the owner, hence both
        // sets of flags.
        for (const QString& folder : {dir.filePath("cache/winvyx"), mails})
            EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser,
                      QFileInfo(folder).permissions())
                << folder.toStdString();
        // The new mail's name differs from run to run, and with it its place in the list, so the
        // expected names are sorted as the folder listing is.
        QStringList kept{"mail-fedcba9876543210.eml", "mail-mine.eml", "notes.eml", QFileInfo(file).fileName()};
        kept.sort();
        EXPECT_EQ(kept, QDir(mails).entryList(QDir::Files, QDir::Name));
        EXPECT_EQ(QStringList(), QDir(dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}

} // namespace

#endif
