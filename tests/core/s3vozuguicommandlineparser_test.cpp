/*
 * Feeds word lists to the client's command line parser and checks which field of s3StartOptions an
 * option fills, the exact error text for bad input, and what a failed parse leaves in the record.
 * The parser answers 0 for success, 1 for an error with its text and 2 for a request for help. The
 * parse() helper returns code and error together, while the record stays with the caller.
 * ClientOptionsTest supplies a real folder, text file and image, because many options check the
 * path they are given. Further tests cover the help page, variable expansion, default values and
 * the masking of passwords.
 */
#include <core/s3startoptions.h>
#include <core/s3vozuguicommandlineparser.h>

#include "../support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include <functional>

namespace {
struct Parsed
{
    // Starts at a value that is none of the parser's codes 0, 1 and 2.
    int result = -1;
    s3String error;
};

// Uses a new parser for each call, so nothing carries over from an earlier parse. The first word
// of a command line is the program's name and is not read as an option, which is why one is put in
// front.
Parsed parse(const QStringList& words, s3StartOptions& options)
{
    s3VozuGuiCommandLineParser parser;
    Parsed p;
    p.result = parser.parse(QStringList{QStringLiteral("winvyx")} + words, options, p.error);
    return p;
}

// gtest builds a new fixture for each test, so each one gets its own folder, which QTemporaryDir
// removes at the end. If an ASSERT in SetUp() fails, the test body does not run.
class ClientOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Besides being a valid file name, this serves as a wrong value: it is no folder for -dir
        // and no image for -test_imageviewer.
        file = dir.filePath(QStringLiteral("a.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        image = dir.filePath(QStringLiteral("i.png"));
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(image));
    }
    QTemporaryDir dir;
    QString file;
    QString image;
};
} // namespace

TEST_F(ClientOptionsTest, EveryOptionReachesItsField)
{
    // One command line with a predicate on the record it leaves. A predicate lets a row look at
    // just the fields it is about, including flags that are set as a side effect.
    struct Case
    {
        QStringList words;
        std::function<bool(const s3StartOptions&)> check;
    };
    // The folder exists but its "new" subfolder does not: -localdata accepts a folder that is
    // still missing, provided no file has that name.
    const QString d = dir.path();
    // Flags are compared as text, which lists the numbers in ascending order: "-flag 55 -flag 96
    // -flag x" gives "0 55 96", since a word that is no number counts as 0. Language names shrink
    // to one capital letter, so "en" becomes "E". Some options set more than their own field:
    // -autotest adds test flag 199 and server flag 203, and -datum adds server flag 2. The first
    // -test_messagebox value names the buttons and doubles as the text until a second value
    // replaces it.
    const std::vector<Case> cases = {
        {{"-webengine-remote-debugging-port", "1025"}, [](auto& o) { return o.remoteDebuggingPort == 1025; }},
        {{"-webengine-remote-debugging-port", "65535"}, [](auto& o) { return o.remoteDebuggingPort == 65535; }},
        {{"-localdata", "appdata"}, [](auto& o) { return o.localDataDir == "appdata"; }},
        {{"-localdata", d}, [d](auto& o) { return o.localDataDir == d; }},
        {{"-localdata", d + "/new"}, [d](auto& o) { return o.localDataDir == d + "/new"; }},
        {{"-language", "en"}, [](auto& o) { return o.language == "E"; }},
        {{"-lang", "f"}, [](auto& o) { return o.language == "F"; }},
        {{"-lang", "F", "-language", "de"}, [](auto& o) { return o.language == "D"; }},
        {{"-test"}, [](auto& o) { return o.testFlags.toText() == "400"; }},
        {{"-showicons"}, [](auto& o) { return o.showIcons; }},
        {{"-errorlog", "e.txt"}, [](auto& o) { return o.errorLogFile == "e.txt"; }},
        {{"-openallscreens"}, [](auto& o) { return o.openAllScreens && o.testFlags.contains(400); }},
        {{"-test_textview", "-test_dragdrop", "-test_splitter", "-test_standardicons", "-test_toolbaricons"},
         [](auto& o) { return o.testTextView && o.testDragDrop && o.testSplitter && o.testStandardIcons && o.testToolbarIcons; }},
        {{"-test_layoutfile", file}, [this](auto& o) { return o.testLayout && o.testLayoutFile == file; }},
        {{"-test_layoutfile_screencontext", "ctx"}, [](auto& o) { return o.testLayoutScreenContext == "ctx"; }},
        {{"-test_messagebox", "BU_YES_NO"},
         [](auto& o) { return o.testMessageBoxButtons == "BU_YES_NO" && o.testMessageBoxText == "BU_YES_NO"; }},
        {{"-test_messagebox", "BU_YES_NO", "-test_messagebox", "Hello"},
         [](auto& o) { return o.testMessageBoxButtons == "BU_YES_NO" && o.testMessageBoxText == "Hello"; }},
        {{"-test_informationbox"}, [](auto& o) { return o.testInformationBox; }},
        {{"-test_zuboutputdialog"}, [](auto& o) { return o.testZubOutputDialog; }},
        {{"-test_readstringdialog", "3"}, [](auto& o) { return o.testReadStringDialog && o.testReadStringLines == 3; }},
        {{"-test_optionsdialog", "1"}, [](auto& o) { return o.testOptionsDialog && o.testOptionsFakeLogin; }},
        {{"-test_optionsdialog", "0"}, [](auto& o) { return o.testOptionsDialog && !o.testOptionsFakeLogin; }},
        {{"-htmleditorurl", "http://h/e"}, [](auto& o) { return o.htmlEditorUrl == "http://h/e"; }},
        {{"-test_htmleditor", file, "-test_texteditor", file + ""},
         [this](auto& o) { return o.testHtmlEditor && o.testTextEditor && o.testEditorFile == file; }},
        {{"-test_listboxdialog", "7"}, [](auto& o) { return o.testListBoxDialog && o.testListBoxEntries == 7; }},
        {{"-test_calendardialog", "1.1.2020"}, [](auto& o) { return o.testCalendarDialog && o.testCalendarDate == "1.1.2020"; }},
        {{"-test_imageviewer", image}, [this](auto& o) { return o.testImageViewer && o.testImageFile == image; }},
        {{"-test_fontimageviewer", "-test_bitmappane", "-test_animatedimagepane", "-test_table", "-test_tree", "-test_browser"},
         [](auto& o) { return o.testFontImageViewer && o.testBitmapPane && o.testAnimatedImagePane && o.testTable && o.testTree && o.testBrowser; }},
        {{"-test_browserwindow", "http://x"}, [](auto& o) { return o.testBrowserWindow && o.testBrowserUrl == "http://x"; }},
        {{"-test_commandoverview"}, [](auto& o) { return o.testCommandOverview; }},
        {{"-test_userpagefile", file}, [this](auto& o) { return o.testCommandOverview && o.testUserPageFile == file; }},
        {{"-test_startpageurl", "http://s"}, [](auto& o) { return o.testCommandOverview && o.testStartPageUrl == "http://s"; }},
        {{"-test", "-nologinwin"}, [](auto& o) { return o.noLoginWindow && o.testFlags.contains(400); }},
        {{"-waitfordebugger"}, [](auto& o) { return o.waitForDebugger; }},
        {{"-flag", "55", "-flag", "96", "-flag", "x"}, [](auto& o) { return o.testFlags.toText() == "0 55 96"; }},
        {{"-serverflag", "7"}, [](auto& o) { return o.serverFlags.toText() == "7"; }},
        {{"-experimental-feature", "sso", "-experimental-feature", "lockedColumns"},
         [](auto& o) { return o.experimentalFeatures == QSet<s3String>{"sso", "lockedColumns"}; }},
        {{"-disable-feature", "s3CommonStyle"}, [](auto& o) { return o.disabledFeatures == QSet<s3String>{"s3CommonStyle"}; }},
        {{"-externhelp", "force"}, [](auto& o) { return o.serverFlags.toText() == "349"; }},
        {{"-externhelp", "verbose"}, [](auto& o) { return o.serverFlags.toText() == "350"; }},
        {{"-externhelp", "debug"}, [](auto& o) { return o.serverFlags.toText() == "351"; }},
        {{"-noscrollbars"}, [](auto& o) { return o.testFlags.toText() == "391"; }},
        {{"-datum", "01.02.2003"}, [](auto& o) { return o.datum == "01.02.2003" && o.serverFlags.toText() == "2"; }},
        {{"-server", "erp1", "-username", "anna"}, [](auto& o) { return o.server == "erp1" && o.username == "anna"; }},
        {{"-password", ""}, [](auto& o) { return o.hasPassword && o.password.isEmpty() && o.username.isEmpty(); }},
        {{"-log", "trace.txt"}, [](auto& o) { return o.logName == "trace.txt"; }},
        {{"-autotest", file},
         [this](auto& o) { return o.autotestFile == file && o.testFlags.toText() == "199" && o.serverFlags.toText() == "203"; }},
        {{"-usercmds", file}, [this](auto& o) { return o.userCommandsFile == file; }},
        {{"-ddeserver", "dde1"}, [](auto& o) { return o.ddeServerName == "dde1"; }},
        {{"-dir", d}, [d](auto& o) { return o.workingDir == d; }},
        {{"-language_ini", file}, [this](auto& o) { return o.languageIniFile == file; }},
        {{"-errorreport", "force"}, [](auto& o) { return o.testFlags.toText() == "370"; }},
        {{"-whitelabel", file}, [this](auto& o) { return o.whiteLabelFile == file; }},
        {{"-command", "ERP-COMMAND 1"}, [](auto& o) { return o.command == "ERP-COMMAND 1"; }},
        {{"-platform", "offscreen", "-style", "fusion", "-stylesheet", "s", "-reverse", "-widgetcount",
          "-enable-webgl-software-rendering", "-single-process", "-oldgui"},
         [](auto& o) { return o.testFlags.isEmpty() && o.server.isEmpty(); }},
    };
    // The last row lists options that are accepted without reaching the record; it checks that the
    // test flags and the server name stay empty.
    for (const Case& c : cases) {
        // Each row needs a fresh record, because a field or flag set by an earlier row could make
        // a later check pass wrongly.
        s3StartOptions o;
        const Parsed p = parse(c.words, o);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure; the joined words
        // tell which row it was.
        EXPECT_EQ(p.result, 0) << c.words.join(' ').toStdString() << ": " << p.error.toStdString();
        EXPECT_TRUE(p.error.isEmpty());
        EXPECT_TRUE(c.check(o)) << c.words.join(' ').toStdString();
    }
}

TEST_F(ClientOptionsTest, BadWordsGiveTheExactError)
{
    const QString d = dir.path();
    // Two kinds of error meet here. Unknown options, missing values and stray words are faults of
    // form, found before a value is looked at. The others come from checking a value: port 1024 is
    // one below the lowest allowed, "Force" fails because modes are case-sensitive, and
    // -nologinwin needs -test beside it. "-1" after -test_readstringdialog belongs to the first
    // kind, since a word with a dash is not taken as a value.
    struct Case
    {
        QStringList words;
        QString error;
    } cases[] = {
        {{"-webengine-remote-debugging-port", "1024"}, "-webengine-remote-debugging-port: Port is not between 1025 and 65535"},
        {{"-webengine-remote-debugging-port", "x"}, "-webengine-remote-debugging-port: Port is not between 1025 and 65535"},
        {{"-localdata", file}, "-localdata: Invalid directory \"" + file + "\". A file with the same name already exists."},
        // A name cut by a NUL character names no folder the program could make.
        {{"-localdata", d + QChar(0) + "x"}, "-localdata: Invalid directory \"" + d + QChar(0) + "x\""},
        {{"-autotest", file + QChar(0)}, "-autotest: Invalid filename \"" + file + QChar(0) + "\""},
        {{"-lang", "zz"}, "-lang: Invalid language \"zz\""},
        {{"-language", "zz", "-lang", "de"}, "-language: Invalid language \"zz\""},
        {{"-test_layoutfile", "nofile.lay"}, "-test_layoutfile: Invalid filename \"nofile.lay\""},
        {{"-test_messagebox", "bu_ok"}, "-test_messagebox: Invalid message box buttons \"bu_ok\""},
        {{"-test_readstringdialog", "-1"}, "Missing value after '-test_readstringdialog'."},
        {{"-test_imageviewer", file}, "-test_imageviewer: Invalid image \"" + file + "\""},
        {{"-nologinwin"}, "-nologinwin: Can only be set together with -test"},
        {{"-externhelp", "Force"}, "-externhelp: Invalid mode -Force"},
        {{"-errorreport", "Force"}, "-errorreport: Invalid mode Force"},
        {{"-dir", file}, "-dir: Invalid directory \"" + file + "\""},
        {{"-language_ini", d}, "-language_ini: Invalid file \"" + d + "\""},
        {{"-autotest", "missing.ini"}, "-autotest: Invalid filename \"missing.ini\""},
        {{"-server", "-username", "x"}, "Missing value after '-server'."},
        {{"-server", "erp", "stray", "words"}, "Argument(s) \"stray words\" must be part of an option"},
        {{"-nosuchoption"}, "Unknown option 'nosuchoption'."},
        {{"-username"}, "Missing value after '-username'."},
        // Row order decides which of two errors is reported.
        {{"-dir", file, "-webengine-remote-debugging-port", "80"}, "-webengine-remote-debugging-port: Port is not between 1025 and 65535"},
    };
    for (const Case& c : cases) {
        s3StartOptions o;
        const Parsed p = parse(c.words, o);
        EXPECT_EQ(p.result, 1) << c.words.join(' ').toStdString();
        // The whole text is compared, so changing the wording of a message in the parser means
        // changing its row here.
        EXPECT_EQ(p.error, c.error) << c.words.join(' ').toStdString();
    }
}

TEST_F(ClientOptionsTest, AValueBeginningWithADashIsTakenWhenWrittenWithEquals)
{
    s3StartOptions o;
    // The equals sign ties the value to its option, so its leading dash is not read as the start
    // of another one. One dash or two before the name makes no difference.
    const Parsed p = parse({"-password=-x", "--username=-anna", "-flag=-7"}, o);
    ASSERT_EQ(p.result, 0) << p.error.toStdString();
    EXPECT_EQ(o.password, QStringLiteral("-x"));
    // Kept apart from the password itself, because an empty password can be given on purpose:
    // "-password" followed by an empty word sets hasPassword and leaves the text empty.
    EXPECT_TRUE(o.hasPassword);
    EXPECT_EQ(o.username, QStringLiteral("-anna"));
    // Written apart, a word with a dash is the next option: the value is missing.
    s3StartOptions apart;
    EXPECT_EQ(parse({"-password", "-x"}, apart).error, QStringLiteral("Missing value after '-password'."));
}

// The automatic login's password through an inherited pipe: its first line is
// the password, the descriptor is closed afterwards, and a descriptor that
// gives nothing is an error, never a login with an empty password.
TEST_F(ClientOptionsTest, ThePasswordComesThroughAnInheritedDescriptor)
{
    // The line ends at the line feed, and a carriage return before it is dropped:
    // "geheim\r\nrest\n" gives "geheim". Blanks inside the line stay. The end of input also ends
    // the line, so the third text needs no line feed.
    const struct
    {
        const char* written;
        const char* password; // null: the option fails
    } cases[] = {{"ge heim\n", "ge heim"}, {"geheim\r\nrest\n", "geheim"}, {"ohne Zeilenende", "ohne Zeilenende"}, {"", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // Writing before anyone reads works because these texts are far smaller than a pipe's
        // buffer. The write end must be closed before the parse; otherwise a reader waiting for
        // the end of input would block on the text without a line feed.
        ASSERT_EQ(::write(ends[1], c.written, strlen(c.written)), ssize_t(strlen(c.written)));
        ::close(ends[1]);
        s3StartOptions o;
        // The read end now belongs to the parser, which closes it. The test must not close it as
        // well.
        const Parsed p = parse({"-passwordfd", QString::number(ends[0])}, o);
        if (c.password) {
            ASSERT_EQ(p.result, 0) << p.error.toStdString();
            EXPECT_TRUE(o.hasPassword);
            EXPECT_EQ(o.password, QString::fromUtf8(c.password));
        } else {
            EXPECT_EQ(p.result, 1);
            EXPECT_FALSE(o.hasPassword);
        }
        // fcntl() gives -1 for a descriptor that is not open. This is checked for the empty pipe
        // too, so the descriptor is closed on failure as well as on success.
        EXPECT_EQ(::fcntl(ends[0], F_GETFD), -1) << "the descriptor is closed";
    }
    // "x" is no number, "1" is standard output, which is refused as a source, and "987" is a
    // number at which no open descriptor is expected.
    for (const char* bad : {"x", "1", "987"}) {
        s3StartOptions o;
        const Parsed p = parse({"-passwordfd", bad}, o);
        EXPECT_EQ(p.result, 1) << bad;
        EXPECT_EQ(p.error, QStringLiteral("-passwordfd: No password can be read from descriptor \"%1\"").arg(bad));
    }
}

TEST_F(ClientOptionsTest, FailedCheckKeepsEarlierRowsAndEarlyErrorsTouchNothing)
{
    s3StartOptions o;
    // The bad -errorreport value is found after the -test and -flag rows have been applied, so 5
    // and 400 stay in the record. A failed parse does not roll back, and a caller must not take
    // the record for unchanged.
    Parsed p = parse({"-test", "-flag", "5", "-errorreport", "x"}, o);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(o.testFlags.toText(), QStringLiteral("5 400"));

    s3StartOptions untouched;
    // The stray word is a fault of form and is found before the first row is applied. That leaves
    // the flags empty, although -test stands before it.
    p = parse({"-test", "stray"}, untouched);
    EXPECT_EQ(p.result, 1);
    EXPECT_TRUE(untouched.testFlags.isEmpty());
}

TEST_F(ClientOptionsTest, HelpReturnsTwoAndLeavesTheRecord)
{
    s3StartOptions o;
    // The help request wins over -test, even though -test comes first: code 2, no error text and
    // an untouched record.
    Parsed p = parse({"-test", "-help"}, o);
    EXPECT_EQ(p.result, 2);
    EXPECT_TRUE(p.error.isEmpty());
    EXPECT_TRUE(o.testFlags.isEmpty());
    // Qt fails on the unknown word before it looks at the help option.
    p = parse({"-help", "-bogus"}, o);
    EXPECT_EQ(p.result, 1);
}

TEST(ClientOptionsHelpTest, HelpPageListsShownOptionsWithOneDash)
{
    // Talks to the parser directly instead of through parse(), because the help text has to come
    // from the same object after the call.
    s3VozuGuiCommandLineParser parser;
    s3StartOptions o;
    s3String error;
    parser.parse({"winvyx"}, o, error);
    const s3String help = parser.helpText();
    // Each text includes the placeholder for the value, so this also checks how an option's
    // argument is named in the help.
    for (const char* shown : {"-showicons", "-server <server>", "-username <username>", "-password <password>",
                              "-command <vozu-command>", "-localdata <dir>", "-usercmds <cmdFile>",
                              "-language <id>", "-lang <id>", "-ddeserver <servername>", "-externhelp <mode>"})
        EXPECT_TRUE(help.contains(QLatin1String(shown))) << shown;
    EXPECT_TRUE(help.contains(QLatin1String("Deprecated. Please use '-language'")));
    // Qt writes long option names with two dashes in its help text, while this page must show one.
    // The blank in front limits the search to dashes that begin a word.
    EXPECT_FALSE(help.contains(QLatin1String(" --")));
    // Hidden options still parse, as the rows above show, but must not be listed. The name is
    // searched without a dash, so it would be found in either spelling.
    EXPECT_FALSE(help.contains(QLatin1String("test_table")));
    EXPECT_FALSE(help.contains(QLatin1String("-oldgui")));

    // The error can repeat words from the command line, so it is escaped before it goes into the
    // page: without that, <x> would be taken as a tag and vanish. An empty error leaves out the
    // heading altogether.
    const s3String page = parser.helpTextHtml("Unknown option '<x>'.");
    EXPECT_TRUE(page.startsWith(QLatin1String("<html><head/><body><h2>Unknown option '&lt;x&gt;'.</h2><pre>")));
    EXPECT_TRUE(page.endsWith(QLatin1String("</pre></body></html>")));
    EXPECT_FALSE(parser.helpTextHtml(s3String()).contains(QLatin1String("<h2>")));
}

TEST(CommandLineParserTest, ArgumentsAreExpandedButThePasswordIsTakenAsTyped)
{
    qputenv("WINVYX_PARSER_TEST", "/tmp/x");
    s3VozuGuiCommandLineParser parser;
    s3StartOptions o;
    s3String error;
    // %NAME% and ${NAME} are both replaced by the variable's value, and the text around them
    // stays: the server becomes /tmp/x followed by a backslash and an f. A name that is not
    // defined is left as typed, percent signs included. The password is exempt, because a percent
    // sign in it is part of the secret and expanding it would change what is sent.
    EXPECT_EQ(parser.parse({"winvyx", "-server", "%WINVYX_PARSER_TEST%\\f", "-password", "%WINVYX_PARSER_TEST%",
                            "-username", "${WINVYX_PARSER_TEST}", "-ddeserver", "%UNDEFINED_WINVYX%"},
                           o, error),
              0)
        << error.toStdString();
    EXPECT_EQ(o.server, QStringLiteral("/tmp/x\\f"));
    EXPECT_EQ(o.username, QStringLiteral("/tmp/x"));
    EXPECT_EQ(o.password, QStringLiteral("%WINVYX_PARSER_TEST%"));
    EXPECT_EQ(o.ddeServerName, QStringLiteral("%UNDEFINED_WINVYX%"));
    // The environment belongs to the whole process, so the variable would otherwise be visible to
    // later tests.
    qunsetenv("WINVYX_PARSER_TEST");
}

TEST(CommandLineParserTest, BaseParserResultsAndOptionHelpers)
{
    s3CommandLineParser parser;
    // The helper both registers the option with the parser and returns it, so the returned copy
    // can be asked for its name and flags below.
    const QCommandLineOption server = s3AddCommandLineOption(&parser, "server", "server", "desc", "", true);
    const QCommandLineOption hidden = s3AddHiddenCommandLineOption(&parser, "secret", "", "");
    EXPECT_EQ(s3CommandLineOptionName(server), QStringLiteral("server"));
    EXPECT_EQ(hidden.flags(), QCommandLineOption::HiddenFromHelp);
    // Starts with old text to show that a successful parse clears the error and does not merely
    // leave it alone.
    s3String error("old");
    EXPECT_EQ(parser.parse({"prog"}, error), 0);
    EXPECT_TRUE(error.isEmpty());
    // The help option is already known to the base parser, without the options the client adds.
    EXPECT_EQ(parser.parse({"prog", "--help"}, error), 2);
    EXPECT_EQ(parser.parse({"prog", "--nope"}, error), 1);
    EXPECT_EQ(QString(error), QStringLiteral("Unknown option 'nope'."));
}

TEST(StartOptionsTest, FreshRecordHoldsTheValuesOfOptionsNotGiven)
{
    const s3StartOptions o;
    // For numbers, -1 stands for an option that was not given. Zero would not do for the counts,
    // where it could be taken for a value.
    EXPECT_EQ(o.remoteDebuggingPort, -1);
    EXPECT_EQ(o.testReadStringLines, -1);
    EXPECT_EQ(o.testListBoxEntries, -1);
    // The fields are joined into one check, so a failure tells that one of them starts as true,
    // but not which.
    EXPECT_FALSE(o.hasPassword || o.showIcons || o.openAllScreens || o.testLayout || o.noLoginWindow || o.waitForDebugger || o.testCommandOverview || o.testOptionsFakeLogin);
    EXPECT_TRUE(o.username.isEmpty() && o.password.isEmpty() && o.language.isEmpty() && o.server.isEmpty() && o.command.isEmpty() && o.whiteLabelFile.isEmpty());
    EXPECT_TRUE(o.testFlags.isEmpty() && o.serverFlags.isEmpty() && o.experimentalFeatures.isEmpty() && o.disabledFeatures.isEmpty());
}

TEST(CommandLineParserTest, SecretArgumentsAreMaskedForReports)
{
    // Masking goes by the option's name, not by the word: "password" as the value of -command
    // stays readable, as does the user name. Both ways of passing the value are covered, as a
    // following word and after an equals sign. The mask has eight stars whether the secret has six
    // letters or one, so it does not give away the length.
    EXPECT_EQ(s3MaskSecretArguments({"winvyx", "-username", "anna", "-password", "geheim", "--password=x", "-command",
                                     "password"}),
              QStringList({"winvyx", "-username", "anna", "-password", "********", "--password=********", "-command",
                           "password"}));
    // With no word after the option there is nothing to mask, and the list must come back with the
    // same length.
    EXPECT_EQ(s3MaskSecretArguments({"winvyx", "-password"}), QStringList({"winvyx", "-password"}));
}
