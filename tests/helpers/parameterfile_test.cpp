// The helpers' ini-style reader and the mail job built on it, read from real
// files: the rules for sections, keys, values, lists, flags and the body.
#include <helpers/mailjob.h>

#include "../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// Writes the bytes as they are, without text mode, so that line ends and encodings reach the
// reader unchanged. The file is closed on return, before the path is used. EXPECT is used because
// gtest's ASSERT can't stand in a function that returns a value.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

struct LookupCase
{
    const char* name;
    // A byte array and not a C string: the UTF-16 row contains NUL bytes and gives its length of
    // 18 itself.
    QByteArray text;
    const char* section;
    const char* key;
    // Tells an empty value from a missing key: "KEY=" is contained and gives "", a missing key is
    // not and gives "DEF".
    bool contained;
    const char* value; // with the default "DEF"
};

class ParameterFileLookup : public ::testing::TestWithParam<LookupCase>
{
};

// Asks the same file twice, for the key's presence and for its value, because the two answers have
// to agree on what counts as a key.
TEST_P(ParameterFileLookup, FindsWhatTheFileSays)
{
    const LookupCase& c = GetParam();
    QTemporaryDir dir;
    ParameterFile file(writeFile(dir, "job.aml", c.text), c.section);
    EXPECT_EQ(c.contained, file.contains(c.key));
    EXPECT_EQ(QString::fromUtf8(c.value), file.value(c.key, "DEF"));
}

// Keys and section names ignore case. Values are trimmed but keys are not: "TO = x" is found as
// "to " with its blank, not as "TO". The first "=" ends the key, so "KEY=a=b" gives "a=b". A
// header reaches to the last "]", as in "[a]b]", and a line with text after it is no header, so
// section "a" goes on. In the byte strings "e" is written \x65, because a plain "e" would be read
// as part of the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParameterFileLookup,
    ::testing::Values(
        LookupCase{"UpperKey", "[VodiDidu]\nSUBJECT=Hello\n", "VODIDIDU", "Subject", true, "Hello"},
        LookupCase{"LowerKey", "[VodiDidu]\r\nsubject=Hello\r\n", "VODIDIDU", "Subject", true, "Hello"},
        LookupCase{"BlankBeforeEquals", "[a]\nTO = x\n", "a", "TO", false, "DEF"},
        LookupCase{"BlankKeptInKey", "[a]\nTO = x\n", "a", "to ", true, "x"},
        LookupCase{"ValueTrimmed", "[a]\nKEY=  value  \n", "a", "key", true, "value"},
        LookupCase{"EmptyValue", "[a]\nKEY=\n", "a", "key", true, ""},
        LookupCase{"KeyEndsAtFirstEquals", "[a]\nKEY=a=b\n", "a", "key", true, "a=b"},
        LookupCase{"SemicolonIsAKey", "[a]\n; note=x\n", "a", "; note", true, "x"},
        LookupCase{"HashLineIgnored", "[a]\n# comment\n", "a", "# comment", false, "DEF"},
        LookupCase{"HeaderWithTrailerIsNoHeader", "[a]\n[JOB] ; comment\nK=v\n", "a", "k", true, "v"},
        LookupCase{"LastWins", "[a]\nTO=x\nTO=y\n", "a", "to", true, "y"},
        LookupCase{"RepeatedHeaderAdds", "[a]\nK=1\n[b]\n[A]\nL=2\n", "a", "k", true, "1"},
        LookupCase{"HeaderNotTrimmed", "[ VodiDidu ]\nK=v\n", "VODIDIDU", "k", false, "DEF"},
        LookupCase{"HeaderWithBlanks", "[ VodiDidu ]\nK=v\n", " vodididu ", "k", true, "v"},
        LookupCase{"GreedyHeader", "[a]b]\nK=v\n", "a]b", "k", true, "v"},
        LookupCase{"BeforeFirstHeader", "K=v\n[a]\n", "", "k", true, "v"},
        LookupCase{"WrongSection", "[a]\nK=v\n", "b", "k", false, "DEF"},
        LookupCase{"Latin1Umlauts", "[a]\nK=Gr\xfc\xdf\x65\n", "a", "k", true, "Grüße"},
        LookupCase{"Utf8Umlauts", "[a]\nK=Gr\xc3\xbc\xc3\x9f\x65\n", "a", "k", true, "Grüße"},
        LookupCase{"Utf8WithMark", "\xef\xbb\xbf[a]\nK=Gr\xc3\xbc\xc3\x9f\x65\n", "a", "k", true, "Grüße"},
        LookupCase{"Utf16WithMark", QByteArray("\xff\xfe[\0a\0]\0\n\0K\0=\0\xfc\0\n\0", 18), "a", "k", true,
                   "ü"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The default stands in for a missing key only. A key whose value can't be converted gives 0 or
// false, whatever the default says.
TEST(ParameterFile, ConvertsNumbersAndSwitchesAndKeepsDefaultsForAMissingFile)
{
    QTemporaryDir dir;
    ParameterFile file(writeFile(dir, "n.ini",
                                 "[s]\noct=010\nhex=0x1A\nword=abc\nt= TRUE \ntwo=2\nyes=yes\nempty=\n"),
                       "s");
    // The prefix sets the base: "010" is octal and gives 8, "0x1A" is hexadecimal and gives 26.
    EXPECT_EQ(8, file.toInt("oct", 5));
    EXPECT_EQ(26, file.toInt("hex", 5));
    // Not the default 5: the key is there, it just holds no number.
    EXPECT_EQ(0, file.toInt("word", 5));
    EXPECT_EQ(5, file.toInt("missing", 5));
    // The value " TRUE " is trimmed and its case ignored.
    EXPECT_TRUE(file.toBool("t", false));
    EXPECT_TRUE(file.toBool("two", false));
    // The default here is true, so false shows that "yes" was read and turned down.
    EXPECT_FALSE(file.toBool("yes", true));
    EXPECT_FALSE(file.toBool("empty", true));
    EXPECT_TRUE(file.toBool("missing", true));

    // A file that doesn't exist acts like an empty one: no error is raised, and the lookups give
    // their defaults.
    ParameterFile missing(dir.filePath("none.ini"), "s");
    EXPECT_FALSE(missing.contains("oct"));
    EXPECT_EQ(QString("d"), missing.value("oct", "d"));
    EXPECT_EQ(7, missing.toInt("oct", 7));
}

// A job's keys and the checks on what MailJob makes of them. The check is a function because the
// rows look at different getters.
struct JobCase
{
    const char* name;
    // Without the section header, which the test puts in front.
    QByteArray keys;
    std::function<void(const MailJob&)> check;
};

class MailJobKeys : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(MailJobKeys, ReadsTheKeys)
{
    QTemporaryDir dir;
    // The header is in lower case on purpose, unlike in the other jobs: the section must be found
    // all the same.
    MailJob job(writeFile(dir, "job.aml", "[vodididu]\n" + GetParam().keys));
    GetParam().check(job);
}

// Lets a list stand inside EXPECT_EQ. The macro would split a bare {"a", "b"} at its comma,
// whereas the parentheses of the call protect it.
const QStringList L(std::initializer_list<QString> items)
{
    return QStringList(items);
}

// Priority is kept within 1 to 5: 0 gives 1 and 9 gives 5. Without the key it is 3, but "high"
// converts to 0 and so ends at 1. REPLY-TO and REPLYTO are two names for one list: "x" under both
// and "y" as REPLYTO2 give x, y. An empty FROMADDRESS gives way to FROMADRESS.
INSTANTIATE_TEST_SUITE_P(
    Rules, MailJobKeys,
    ::testing::Values(
        JobCase{"ListsStopAtAGapAndDropDuplicates", "TO1=a\nto2=b\nTO3=a\nCC1=c\nCC3=d\n",
                [](const MailJob& j) {
                    // TO3 repeats "a" and is dropped, and "to2" counts like "TO2".
                    EXPECT_EQ(L({"a", "b"}), j.to());
                    // CC2 is missing, which ends the list, so CC3 is not reached.
                    EXPECT_EQ(L({"c"}), j.cc());
                    EXPECT_TRUE(j.bcc().isEmpty());
                }},
        JobCase{"ReplyToUnderBothNames", "REPLY-TO1=x\nREPLYTO1=x\nREPLYTO2=y\n",
                [](const MailJob& j) { EXPECT_EQ(L({"x", "y"}), j.replyTo()); }},
        JobCase{"PriorityClamped", "PRIORITY=0\n", [](const MailJob& j) { EXPECT_EQ(1, j.priority()); }},
        JobCase{"PriorityHigh", "PRIORITY=9\n", [](const MailJob& j) { EXPECT_EQ(5, j.priority()); }},
        JobCase{"PriorityDefault", "", [](const MailJob& j) { EXPECT_EQ(3, j.priority()); }},
        JobCase{"PriorityNoNumber", "PRIORITY=high\n", [](const MailJob& j) { EXPECT_EQ(1, j.priority()); }},
        JobCase{"FlagsOnlyOneJY", "SEND=Y\nDEBUG=j\nHTMLBODY=1\nREADRECEIPT=true\nDELIVERYRECEIPT=yes\n",
                [](const MailJob& j) {
                    // "Y" and "j" count in either case, as "1" does.
                    EXPECT_TRUE(j.send());
                    EXPECT_TRUE(j.debug());
                    EXPECT_TRUE(j.htmlBody());
                    // The job's flags are stricter than ParameterFile::toBool: "true" is accepted
                    // there but not here.
                    EXPECT_FALSE(j.readReceipt());
                    EXPECT_FALSE(j.deliveryReceipt());
                    // A flag without its key is off.
                    EXPECT_FALSE(j.useSignature());
                }},
        JobCase{"SenderFallsBack", "FROMADDRESS=\nFROMADRESS=x\n",
                [](const MailJob& j) { EXPECT_EQ(QString("x"), j.fromAddress()); }},
        JobCase{"NoSubject", "", [](const MailJob& j) { EXPECT_EQ(QString("(no subject)"), j.subject()); }},
        JobCase{"EmptySubject", "SUBJECT=\n", [](const MailJob& j) { EXPECT_EQ(QString(""), j.subject()); }},
        JobCase{"BodyMarker", "BODY=Line one;Line two\n",
                [](const MailJob& j) {
                    s3String error;
                    // Unless NEWLINE says otherwise, ";" marks a line break in BODY.
                    EXPECT_EQ(QString("Line one\nLine two"), j.body(error));
                    EXPECT_TRUE(error.isEmpty());
                }},
        JobCase{"HtmlBodyBreaks", "BODY=Line one;Line two\nHTMLBODY=1\n",
                [](const MailJob& j) {
                    s3String error;
                    EXPECT_EQ(QString("Line one<BR>Line two"), j.body(error));
                    // With false as second argument the breaks are plain even in an HTML job, and
                    // a second call on the same job starts from the keys again.
                    EXPECT_EQ(QString("Line one\nLine two"), j.body(error, false));
                }},
        JobCase{"BodyLines", "BODY=a\nBODYZ1=b\nBODYZ2=c;d\n",
                [](const MailJob& j) {
                    s3String error;
                    // The marker works in BODY alone; in a BODYZ line the ";" is ordinary text.
                    EXPECT_EQ(QString("a\nb\nc;d"), j.body(error));
                }},
        JobCase{"BodyLinesWithoutBody", "BODYZ1=b\nBODYZ2=c\n",
                [](const MailJob& j) {
                    s3String error;
                    // No line break comes before the first line when BODY is missing.
                    EXPECT_EQ(QString("b\nc"), j.body(error));
                }},
        JobCase{"EmptyMarkerBreaksNothing", "NEWLINE=\nBODY=a;b\n",
                [](const MailJob& j) {
                    s3String error;
                    // An empty NEWLINE leaves no marker to look for, so the text stays in one
                    // piece.
                    EXPECT_EQ(QString("a;b"), j.body(error));
                }},
        JobCase{"MissingBodyFile", "BODY=x\nBODYFILE=nothere.txt\n",
                [](const MailJob& j) {
                    s3String error;
                    // The returned text is dropped here, since the row is about the error alone.
                    j.body(error);
                    // The message gives the name as the job wrote it, without the folder it was
                    // looked for in.
                    EXPECT_EQ(QString("Couldn't find body file nothere.txt"), error);
                }}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

TEST(MailJob, TakesFilesBesideTheJobFromAnyCurrentFolder)
{
    QTemporaryDir dir;
    writeFile(dir, "report.pdf", "%PDF");
    // Two empty lines in front, one in the middle and a line end at the close: each is treated
    // differently below.
    writeFile(dir, "body.txt", "\n\nfirst\n\nlast\n");
    const QString job = writeFile(dir, "job.aml",
                                  "[VODIDIDU]\nATTACHMENT1=report.pdf\nATTACHMENT2=missing.pdf\n"
                                  "ATTACHMENT3=" +
                                      dir.filePath("report.pdf").toUtf8() + "\nBODY=top\nBODYFILE=body.txt\n");
    const QString saved = QDir::currentPath();
    // In the root folder a lookup relative to the current folder would miss the files. The job has
    // to be opened and read while this holds, as the paths are resolved in those calls.
    QDir::setCurrent(QDir::rootPath());
    MailJob mail(job);
    s3String error;
    const QString body = mail.body(error);
    const QStringList attachments = mail.attachments();
    // Put back before the checks, so that the following tests start in the folder they expect.
    QDir::setCurrent(saved);
    // Three entries leave one: missing.pdf is dropped without an error, and the full path of
    // report.pdf is the same file as the first entry.
    EXPECT_EQ(QStringList{dir.filePath("report.pdf")}, attachments);
    // Leading empty lines of the file vanish only while the body is empty.
    EXPECT_EQ(QString("top\n\n\nfirst\n\nlast"), body);
    EXPECT_TRUE(error.isEmpty());

    MailJob onlyFile(writeFile(dir, "only.aml", "[VODIDIDU]\nBODYFILE=body.txt\n"));
    // With no BODY in front the two leading empty lines go, but the one between the lines stays.
    EXPECT_EQ(QString("first\n\nlast"), onlyFile.body(error));
}

// A name with a NUL names no file: it is not looked for (Qt would warn of a
// broken file name), the body says its file is missing.
TEST(MailJob, ANameWithANulNamesNoFile)
{
    QTemporaryDir dir;
    // This file exists so that a name cut off at its NUL would find it and show up as an
    // attachment.
    writeFile(dir, "report.pdf", "%PDF");
    // The length of 63 is needed because the text would otherwise end at the first NUL.
    const QString job = writeFile(dir, "job.aml", QByteArray("[VODIDIDU]\nATTACHMENT1=report.pdf\0x\nBODY=top\nBODYFILE=b\0dy.txt\n", 63));
    // Static, because a lambda used as a plain function pointer can't capture a local variable. It
    // outlives the test, hence the clear.
    static QStringList warnings;
    warnings.clear();
    // Set before the job is opened and taken away after the last getter, so a warning from any of
    // these steps is caught.
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    MailJob mail(job);
    s3String error;
    const QString body = mail.body(error);
    const QStringList attachments = mail.attachments();
    qInstallMessageHandler(before);
    EXPECT_TRUE(attachments.isEmpty()) << qPrintable(attachments.join(' '));
    // The text from BODY is still returned next to the error, so a caller has to look at the error
    // to notice the failure.
    EXPECT_EQ(QString("top"), body);
    // The NUL is shown as "?", which keeps the message printable.
    EXPECT_EQ(QString("Couldn't find body file b?dy.txt"), error);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

// Runs the parser directly, without a process, and checks its result, its message and the path it
// hands back.
TEST(MailerCommandLine, ChecksTheJobFile)
{
    QTemporaryDir dir;
    const QString job = writeFile(dir, "job.aml", "[VODIDIDU]\n");
    // Serves the row with "%WINVYX_TEST_JOBDIR%", whose path must come back expanded.
    qputenv("WINVYX_TEST_JOBDIR", dir.path().toUtf8());
    struct Case
    {
        // The first entry is the program's name, as in a real argument list.
        QStringList arguments;
        // 0 means a job file was found, 1 an unusable command line and 2 a call for help.
        int result;
        // Can be empty with result 1 as well: a call without arguments gives no message. A folder
        // gets the same message as a missing file.
        QString error;
        // Filled for result 0 alone; in the other rows it must stay empty.
        QString jobFile;
    } cases[] = {
        {{"mailer"}, 1, "", ""},
        {{"mailer", dir.filePath("none.aml")}, 1, dir.filePath("none.aml") + ": File does not exist", ""},
        {{"mailer", dir.path()}, 1, dir.path() + ": File does not exist", ""},
        {{"mailer", "%WINVYX_TEST_JOBDIR%/job.aml"}, 0, "", job},
        {{"mailer", "--help"}, 2, "", ""},
        {{"mailer", "--bogus"}, 1, "Unknown option 'bogus'.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A new parser and new strings for each row, so nothing is carried over from the row
        // before.
        MailerCommandLineParser parser;
        s3String jobFile, error;
        EXPECT_EQ(c.result, parser.parse(c.arguments, jobFile, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.jobFile, jobFile);
    }
    qunsetenv("WINVYX_TEST_JOBDIR");
}

} // namespace
