/*
 * Declares the GUI's command line options, parses the arguments and carries the checked values
 * into an s3StartOptions object. The base parser does the splitting first; then values that are
 * really the next option are caught, leftover words are refused, and the options are checked and
 * stored one after another. The first bad value ends the run with an error text, so the order of
 * the checks decides which message the user sees. A password can come as an argument or from an
 * inherited descriptor, and a separate function masks password values in a copy of the arguments.
 */
#include <core/s3dir.h>
#include <core/s3commandtext.h>
#include <core/s3fileinfo.h>
#include <core/s3language.h>
#include <core/s3settings.h>
#include <core/s3startoptions.h>
#include <core/s3vozuguicommandlineparser.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMultiHash>

namespace {
// A name with a NUL character names nothing the system can open (it would end
// the name there): such a name is refused before the file system is asked.
bool possiblePath(const QString& path)
{
    return !path.contains(QChar(0));
}

bool fileExists(const QString& path)
{
    return possiblePath(path) && s3FileInfo(s3String(path)).isFile();
}

// The first line of what the descriptor holds, then the descriptor is closed.
bool readPasswordFromDescriptor(int descriptor, s3String& password)
{
    // Standard output and error carry no password.
    if (descriptor < 0 || descriptor == 1 || descriptor == 2)
        return false;
    QFile file;
    // AutoCloseHandle hands the descriptor over to the QFile, which closes it. The caller cannot
    // read from it a second time.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    // The limit of 4096 bytes keeps a source that sends no line end from being read on and on.
    QByteArray line = file.readLine(4096);
    file.close();
    // The line feed has to go before the carriage return: "abc\r\n" first becomes "abc\r" and then
    // "abc". Spaces at either end stay, since they may belong to the password.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    password = s3String(QString::fromUtf8(line));
    // An empty first line counts as a failure, so parse() reports it instead of logging in with an
    // empty password.
    return !password.isEmpty();
}

bool dirExists(const QString& path)
{
    return possiblePath(path) && s3FileInfo(s3String(path)).isDir();
}

// True for files and directories alike. Together with !dirExists() it tells parse() that something
// other than a directory already has the name.
bool entryExists(const QString& path)
{
    return possiblePath(path) && s3FileInfo(s3String(path)).exists();
}
} // namespace

s3VozuGuiCommandLineParser::s3VozuGuiCommandLineParser()
{
    // Makes a single dash introduce a whole word: "-test" is the option "test" and not the four
    // options t, e, s and t.
    setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

// "passwordfd" is not listed, because its value is a descriptor number and not the password.
QStringList s3VozuGuiCommandLineParser::secretOptionNames() const
{
    return {QStringLiteral("password")};
}

// Qt prints long options with two dashes, while users of this program write one. The blank in the
// pattern limits the change to the start of a word: " --server" becomes " -server", but a double
// dash inside a word stays.
s3String s3VozuGuiCommandLineParser::helpText() const
{
    s3String text = s3CommandLineParser::helpText();
    text.replace(QLatin1String(" --"), QLatin1String(" -"));
    return text;
}

// Fills errorText itself on failure, so callers only have to return Error. A directory fails as
// well as a missing file, and when the option was given several times the last value is the one
// tested.
bool s3VozuGuiCommandLineParser::checkFile(const QCommandLineOption& option, s3String& errorText) const
{
    const s3String v = value(option);
    if (fileExists(v)) {
        errorText.clear();
        return true;
    }
    errorText = s3Literal("-%1: Invalid filename \"%2\"").arg(s3CommandLineOptionName(option), v);
    return false;
}

// Returns Ok, Help or Error, or whatever else the base parser reports. Values go into o as soon as
// they pass their check, so after an Error it may be partly filled: a valid debugging port is
// already stored when a bad language is refused. After Help, only test flags and the log name have
// been taken over.
int s3VozuGuiCommandLineParser::parse(const QStringList& arguments, s3StartOptions& o,
                                      s3String& errorText)
{
    // An empty value name declares a plain switch. With a name, the option expects a value, which
    // parse() later fetches through value() or values().
    auto shown = [this](const char* name, const char* valueName, const s3String& description) {
        return s3AddCommandLineOption(this, s3String(name), s3String(valueName), description,
                                      s3String(), true);
    };
    auto hidden = [this](const char* name, const char* valueName = "", const char* def = "") {
        return s3AddHiddenCommandLineOption(this, s3String(name), s3String(valueName), s3String(def));
    };

    const QCommandLineOption showicons = shown("showicons", "", "Show window with all Vozu icons");
    const QCommandLineOption server =
        shown("server", "server", "Overwrite default server entry in " + s3Settings::mainFileName());
    const QCommandLineOption username = shown("username", "username", "Unix login username");
    const QCommandLineOption password =
        shown("password", "password", "Auto login password / Unix login password");
    const QCommandLineOption command = shown("command", "vozu-command", "Execute command after login");
    const QCommandLineOption localdata = shown("localdata", "dir", "Overwrite user settings folder");
    const QCommandLineOption usercmds = shown("usercmds", "cmdFile", "Add user specific commands");
    const QCommandLineOption language = shown("language", "id", "User Interface language");
    const QCommandLineOption lang =
        shown("lang", "id", "User Interface language\nDeprecated. Please use '-language'");
    const QCommandLineOption ddeserver = shown("ddeserver", "servername", "DDE server name");
    const QCommandLineOption externhelp = shown("externhelp", "mode", "Enable flags for the external help");

    const QCommandLineOption test = hidden("test");
    const QCommandLineOption testTextview = hidden("test_textview");
    const QCommandLineOption testDragdrop = hidden("test_dragdrop");
    const QCommandLineOption testSplitter = hidden("test_splitter");
    const QCommandLineOption testStandardicons = hidden("test_standardicons");
    const QCommandLineOption testToolbaricons = hidden("test_toolbaricons");
    const QCommandLineOption testLayoutfile = hidden("test_layoutfile", "file");
    const QCommandLineOption testLayoutfileScreencontext = hidden("test_layoutfile_screencontext", "context");
    const QCommandLineOption testMessagebox = hidden("test_messagebox", "button [<text>]");
    const QCommandLineOption testInformationbox = hidden("test_informationbox");
    const QCommandLineOption testReadstringdialog = hidden("test_readstringdialog", "numLines", "-1");
    const QCommandLineOption testOptionsdialog = hidden("test_optionsdialog", "fakeLogin", "0");
    const QCommandLineOption htmleditorurl = hidden("htmleditorurl", "editorUrl");
    const QCommandLineOption testHtmleditor = hidden("test_htmleditor", "filename");
    const QCommandLineOption testTexteditor = hidden("test_texteditor", "filename");
    const QCommandLineOption testListboxdialog = hidden("test_listboxdialog", "numEntries", "-1");
    const QCommandLineOption testCalendardialog = hidden("test_calendardialog", "date");
    const QCommandLineOption testImageviewer = hidden("test_imageviewer", "imageFile");
    const QCommandLineOption testFontimageviewer = hidden("test_fontimageviewer");
    const QCommandLineOption testBitmappane = hidden("test_bitmappane");
    const QCommandLineOption testAnimatedimagepane = hidden("test_animatedimagepane");
    const QCommandLineOption testTable = hidden("test_table");
    const QCommandLineOption testTree = hidden("test_tree");
    const QCommandLineOption testBrowser = hidden("test_browser");
    const QCommandLineOption testBrowserwindow = hidden("test_browserwindow", "url");
    const QCommandLineOption testCommandoverview = hidden("test_commandoverview");
    const QCommandLineOption testUserpagefile = hidden("test_userpagefile", "filename");
    const QCommandLineOption testStartpageurl = hidden("test_startpageurl", "url");
    const QCommandLineOption nologinwin = hidden("nologinwin");
    const QCommandLineOption waitfordebugger = hidden("waitfordebugger");
    const QCommandLineOption flag = hidden("flag", "Flagnummer");
    const QCommandLineOption serverflag = hidden("serverflag", "Flagnummer");
    const QCommandLineOption experimentalFeature = hidden("experimental-feature", "Feature");
    const QCommandLineOption disableFeature = hidden("disable-feature", "Feature");
    const QCommandLineOption dir = hidden("dir", "dir");
    const QCommandLineOption languageIni = hidden("language_ini", "file");
    const QCommandLineOption autotest = hidden("autotest", "settingsFile");
    const QCommandLineOption log = hidden("log", "logname");
    const QCommandLineOption openallscreens = hidden("openallscreens");
    const QCommandLineOption errorlog = hidden("errorlog", "file");
    const QCommandLineOption whitelabel = hidden("whitelabel", "configFile");
    const QCommandLineOption remoteDebuggingPort = hidden("webengine-remote-debugging-port", "port");
    const QCommandLineOption testZuboutputdialog = hidden("test_zuboutputdialog");
    const QCommandLineOption noscrollbars = hidden("noscrollbars");
    const QCommandLineOption datum = hidden("datum", "datum");
    const QCommandLineOption errorreport = hidden("errorreport", "force");
    // The automatic login's password from an inherited descriptor: unlike
    // "-password" it never shows in the process list.
    const QCommandLineOption passwordfd = hidden("passwordfd", "descriptor");
    // Read by Qt, the web engine or main itself; declared so that they are accepted.
    hidden("platform", "platform");
    hidden("style", "style");
    hidden("stylesheet", "stylesheet");
    hidden("reverse");
    hidden("widgetcount");
    hidden("enable-webgl-software-rendering");
    hidden("single-process");
    hidden("oldgui");

    // Each option has to be declared before this call, because the parser rejects names it does
    // not know.
    int result = s3CommandLineParser::parse(arguments, errorText);
    if (result == Help) {
        // The usage asked for still heeds the test flags and the trace: an
        // automatic run reads the box from the trace instead of closing it.
        for (const QString& v : values(flag))
            o.testFlags.insert(v.toInt());
        if (isSet(log))
            o.logName = value(log);
    }
    if (result != Ok)
        return result;

    // An option followed by another option was given without its value. A value
    // written as "-name=value" is what was meant, a leading "-" included (a
    // password may begin with one).
    const QString program = arguments.isEmpty() ? QString() : arguments.first();
    // Collects what was written as "-name=value", so the loop below can tell a value that really
    // begins with a dash from an option that was swallowed as a value. It is a multi hash because
    // an option may be repeated with different values.
    QMultiHash<QString, QString> inlineValues;
    for (int i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            continue;
        // One or two leading dashes are removed, so "-server=x" and "--server=x" are filed under
        // the same name that optionNames() returns.
        const QString word = arguments.at(i).mid(arguments.at(i).startsWith(QLatin1String("--")) ? 2 : 1);
        // Only the first equals sign separates: "-password=-a=b" is stored as "password" with
        // "-a=b". A position of 0 would mean an empty name and is skipped.
        const int eq = word.indexOf(QLatin1Char('='));
        if (eq > 0)
            inlineValues.insert(word.left(eq), word.mid(eq + 1));
    }
    const QStringList names = optionNames();
    for (const QString& name : names) {
        const QStringList vals = values(name);
        for (const QString& v : vals) {
            // In "-server -username x" the parser takes "-username" as the value of "server". It
            // begins with a dash and was not written with an equals sign, so it is treated as a
            // missing value. For the same reason a negative number needs the form "-name=-5".
            if (v.startsWith(QLatin1Char('-')) && !inlineValues.contains(name, v)) {
                // Parsing the program name and the bare option alone makes the base parser produce
                // its own message for a missing value.
                result = s3CommandLineParser::parse({program, QLatin1Char('-') + name}, errorText);
                if (result != Ok)
                    return result;
            }
        }
    }

    // The program takes no free arguments. A leftover word is mostly a value with an unquoted
    // blank, so the message shows all of them joined.
    if (!positionalArguments().isEmpty()) {
        errorText = s3Literal("Argument(s) \"%1\" must be part of an option")
                        .arg(positionalArguments().join(QLatin1Char(' ')));
        return Error;
    }

    auto nameOf = [](const QCommandLineOption& opt) { return s3CommandLineOptionName(opt); };
    // Sets the message and yields Error in one step, so that a check can end with "return
    // fail(...)". It converts to int because parse() returns int.
    auto fail = [&errorText](const s3String& text) {
        errorText = text;
        return int(Error);
    };

    if (isSet(remoteDebuggingPort)) {
        const int port = value(remoteDebuggingPort).toInt();
        // Both ends are allowed, 1025 and 65535. Text that is not a number converts to 0 and is
        // refused by the same test.
        if (port < 1025 || port > 65535) {
            return fail(s3Literal("-%1: Port is not between %2 and %3")
                            .arg(nameOf(remoteDebuggingPort), QStringLiteral("1025"), QStringLiteral("65535")));
        }
        o.remoteDebuggingPort = port;
    }
    if (isSet(localdata)) {
        const s3String v = value(localdata);
        // Has to come before the next check: entryExists() is false for a name with a NUL
        // character, so such a name would pass there as a directory that does not exist yet.
        if (!possiblePath(v))
            return fail(s3Literal("-%1: Invalid directory \"%2\"").arg(nameOf(localdata), v));
        // A keyword is accepted without looking at the disk, and so is a directory that does not
        // exist yet. Only a name already taken by something else is refused.
        if (!s3Settings::localSettingsKeywords().contains(v) && !dirExists(v) && entryExists(v)) {
            return fail(s3Literal("-%1: Invalid directory \"%2\". A file with the same name already exists.")
                            .arg(nameOf(localdata), v));
        }
        o.localDataDir = v;
    }
    if (isSet(language) || isSet(lang)) {
        // "-language" wins when both are given. Keeping the option in a reference lets the error
        // name the one that was used.
        const QCommandLineOption& used = isSet(language) ? language : lang;
        const s3String v = value(used);
        const s3String letter = s3LanguageFromLocaleName(v);
        if (letter.isEmpty())
            return fail(s3Literal("-%1: Invalid language \"%2\"").arg(nameOf(used), v));
        // Stores the result of the conversion and not the text the user typed.
        o.language = letter;
    }
    if (isSet(test))
        o.testFlags.insert(400);
    if (isSet(showicons))
        o.showIcons = true;
    if (isSet(errorlog))
        o.errorLogFile = value(errorlog);
    // Sets the same test flag as "-test", but does not stand in for it: "-nologinwin" still asks
    // for "-test" itself.
    if (isSet(openallscreens)) {
        o.openAllScreens = true;
        o.testFlags.insert(400);
    }
    if (isSet(testTextview))
        o.testTextView = true;
    if (isSet(testDragdrop))
        o.testDragDrop = true;
    if (isSet(testSplitter))
        o.testSplitter = true;
    if (isSet(testStandardicons))
        o.testStandardIcons = true;
    if (isSet(testToolbaricons))
        o.testToolbarIcons = true;
    if (isSet(testLayoutfile)) {
        const s3String v = value(testLayoutfile);
        // Either an entry in the w32lay-test directory or an existing file will do. checkFile()
        // runs only when the first test fails, and then it also supplies the message.
        if (!s3Dir("w32lay-test").exists(v) && !checkFile(testLayoutfile, errorText))
            return Error;
        o.testLayout = true;
        o.testLayoutFile = v;
    }
    if (isSet(testLayoutfileScreencontext))
        o.testLayoutScreenContext = value(testLayoutfileScreencontext);
    // The option can be given twice, first for the buttons and then for the text:
    // "-test_messagebox BU_OK -test_messagebox Hello" shows Hello with an OK button. Given once,
    // first and last value are the same, so the button name becomes the text.
    if (isSet(testMessagebox)) {
        const QStringList vals = values(testMessagebox);
        const s3String first = vals.first();
        static const QStringList buttonSets = {"BU_OK", "BU_OK_CANCEL", "BU_YES_NO",
                                               "BU_NO_YES", "BU_YES_NO_CANCEL", "BU_NO_YES_CANCEL"};
        if (!buttonSets.contains(first))
            return fail(s3Literal("-%1: Invalid message box buttons \"%2\"").arg(nameOf(testMessagebox), first));
        o.testMessageBoxButtons = first;
        const s3String last = value(testMessagebox);
        o.testMessageBoxText = last.isEmpty() ? first : last;
    }
    if (isSet(testInformationbox))
        o.testInformationBox = true;
    if (isSet(testZuboutputdialog))
        o.testZubOutputDialog = true;
    if (isSet(testReadstringdialog)) {
        const int n = value(testReadstringdialog).toInt();
        // 0 lines are allowed. A negative number arrives here only in the form
        // "-test_readstringdialog=-1", since with a blank it was already taken for a missing
        // value.
        if (n < 0) {
            return fail(s3Literal("-%1: Invalid number of lines %2. Must be greater than -1")
                            .arg(nameOf(testReadstringdialog), QString::number(n)));
        }
        o.testReadStringDialog = true;
        o.testReadStringLines = n;
    }
    if (isSet(testOptionsdialog)) {
        o.testOptionsDialog = true;
        o.testOptionsFakeLogin = value(testOptionsdialog).toInt() != 0;
    }
    if (isSet(htmleditorurl))
        o.htmlEditorUrl = value(htmleditorurl);
    if (isSet(testHtmleditor)) {
        if (!checkFile(testHtmleditor, errorText))
            return Error;
        o.testHtmlEditor = true;
        o.testEditorFile = value(testHtmleditor);
    }
    // Shares testEditorFile with "-test_htmleditor". If both are given, both editors are switched
    // on and this later file is the one that remains.
    if (isSet(testTexteditor)) {
        if (!checkFile(testTexteditor, errorText))
            return Error;
        o.testTextEditor = true;
        o.testEditorFile = value(testTexteditor);
    }
    if (isSet(testListboxdialog)) {
        o.testListBoxDialog = true;
        o.testListBoxEntries = value(testListboxdialog).toInt();
    }
    if (isSet(testCalendardialog)) {
        o.testCalendarDialog = true;
        o.testCalendarDate = value(testCalendardialog);
    }
    if (isSet(testImageviewer)) {
        const s3String v = value(testImageviewer);
        // Loading the picture is the check: a missing file and a file Qt cannot decode both give a
        // null image.
        if (QImage(v.toSlashes()).isNull())
            return fail(s3Literal("-%1: Invalid image \"%2\"").arg(nameOf(testImageviewer), v));
        o.testImageViewer = true;
        o.testImageFile = v;
    }
    if (isSet(testFontimageviewer))
        o.testFontImageViewer = true;
    if (isSet(testBitmappane))
        o.testBitmapPane = true;
    if (isSet(testAnimatedimagepane))
        o.testAnimatedImagePane = true;
    if (isSet(testTable))
        o.testTable = true;
    if (isSet(testTree))
        o.testTree = true;
    if (isSet(testBrowser))
        o.testBrowser = true;
    if (isSet(testBrowserwindow)) {
        o.testBrowserWindow = true;
        o.testBrowserUrl = value(testBrowserwindow);
    }
    if (isSet(testCommandoverview))
        o.testCommandOverview = true;
    // This option and "-test_startpageurl" also switch on the command overview, so
    // "-test_commandoverview" is not needed beside them.
    if (isSet(testUserpagefile)) {
        if (!checkFile(testUserpagefile, errorText))
            return Error;
        o.testCommandOverview = true;
        o.testUserPageFile = value(testUserpagefile);
    }
    if (isSet(testStartpageurl)) {
        o.testCommandOverview = true;
        o.testStartPageUrl = value(testStartpageurl);
    }
    if (isSet(nologinwin)) {
        if (!isSet(test)) {
            return fail(s3Literal("-%1: Can only be set together with -%2").arg(nameOf(nologinwin), nameOf(test)));
        }
        o.noLoginWindow = true;
    }
    if (isSet(waitfordebugger))
        o.waitForDebugger = true;
    if (isSet(flag)) {
        // The option may be repeated, and each value is added: "-flag 152 -flag 154" sets both.
        // The flags other options have inserted stay in place.
        for (const QString& v : values(flag))
            o.testFlags.insert(v.toInt());
    }
    if (isSet(serverflag)) {
        for (const QString& v : values(serverflag))
            o.serverFlags.insert(v.toInt());
    }
    if (isSet(experimentalFeature)) {
        for (const QString& v : values(experimentalFeature))
            o.experimentalFeatures.insert(v);
    }
    if (isSet(disableFeature)) {
        for (const QString& v : values(disableFeature))
            o.disabledFeatures.insert(v);
    }
    if (isSet(externhelp)) {
        // Each mode stands for one server flag. value() returns the last one given, so modes
        // cannot be combined by repeating the option.
        const s3String v = value(externhelp);
        if (v == "force")
            o.serverFlags.insert(349);
        else if (v == "verbose")
            o.serverFlags.insert(350);
        else if (v == "debug")
            o.serverFlags.insert(351);
        else
            return fail(s3Literal("-%1: Invalid mode -%2").arg(nameOf(externhelp), v));
    }
    if (isSet(noscrollbars))
        o.testFlags.insert(391);
    if (isSet(datum)) {
        o.datum = value(datum);
        o.serverFlags.insert(2);
    }
    if (isSet(server))
        o.server = value(server);
    if (isSet(username))
        o.username = value(username);
    if (isSet(password)) {
        // Kept apart from the text, so that an empty password given on purpose differs from none
        // given.
        o.hasPassword = true;
        o.password = value(password);
    }
    // Comes after "-password", so the password from the descriptor replaces the one from the
    // argument when both are given.
    if (isSet(passwordfd)) {
        bool numeric = false;
        const int descriptor = value(passwordfd).toInt(&numeric);
        s3String secret;
        // The numeric test is needed because toInt() returns 0 for text such as "abc", and 0 is an
        // accepted descriptor: without it the program would read standard input.
        if (!numeric || !readPasswordFromDescriptor(descriptor, secret))
            return fail(s3Literal("-%1: No password can be read from descriptor \"%2\"").arg(nameOf(passwordfd), value(passwordfd)));
        o.hasPassword = true;
        o.password = secret;
    }
    if (isSet(log))
        o.logName = value(log);
    if (isSet(autotest)) {
        if (!checkFile(autotest, errorText))
            return Error;
        // With this flag s3User::writeHistory() marks all configs as changed before it saves.
        o.testFlags.insert(199);
        o.serverFlags.insert(203);
        o.autotestFile = value(autotest);
    }
    if (isSet(usercmds)) {
        if (!checkFile(usercmds, errorText))
            return Error;
        o.userCommandsFile = value(usercmds);
    }
    if (isSet(ddeserver))
        o.ddeServerName = value(ddeserver);
    if (isSet(dir)) {
        const s3String v = value(dir);
        // Unlike "-localdata", the working directory must already exist.
        if (!dirExists(v))
            return fail(s3Literal("-%1: Invalid directory \"%2\"").arg(nameOf(dir), v));
        o.workingDir = v;
    }
    if (isSet(languageIni)) {
        const s3String v = value(languageIni);
        if (!fileExists(v))
            return fail(s3Literal("-%1: Invalid file \"%2\"").arg(nameOf(languageIni), v));
        o.languageIniFile = v;
    }
    if (isSet(errorreport)) {
        const s3String v = value(errorreport);
        // "force" is the only mode; an empty value is refused too.
        if (v != "force")
            return fail(s3Literal("-%1: Invalid mode %2").arg(nameOf(errorreport), v));
        o.testFlags.insert(370);
    }
    if (isSet(whitelabel)) {
        if (!checkFile(whitelabel, errorText))
            return Error;
        o.whiteLabelFile = value(whitelabel);
    }
    if (isSet(command))
        o.command = value(command);
    return Ok;
}

// Returns a copy with the same number of arguments in the same order, in which password values are
// replaced by the mask. "-password abc -server x" becomes "-password", mask, "-server", "x".
QStringList s3MaskSecretArguments(const QStringList& arguments)
{
    static const QString mask = QLatin1String(s3SecretMask);
    QStringList masked;
    masked.reserve(arguments.size());
    bool nextIsSecret = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Whatever follows "-password" is masked, even if it begins with a dash, because the
        // parser would take it as the value too.
        if (nextIsSecret) {
            masked << mask;
            nextIsSecret = false;
            continue;
        }
        // An argument without a leading dash gives an empty word, so a plain value that happens to
        // read "password" does not mask its neighbour.
        const QString word = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.startsWith(QLatin1Char('-')) ? a.mid(1)
                                                                                                           : QString();
        // Index 0 is the program name and is copied unchanged. "passwordfd" matches neither this
        // test nor the next one, so its descriptor number stays readable.
        if (i > 0 && word == QLatin1String("password")) {
            masked << a;
            nextIsSecret = true;
        } else if (i > 0 && word.startsWith(QLatin1String("password="))) {
            // Cuts after the first equals sign, so a password that contains one is hidden
            // completely: "-password=a=b" becomes "-password=" and the mask.
            masked << a.left(a.indexOf(QLatin1Char('=')) + 1) + mask;
        } else {
            masked << a;
        }
    }
    return masked;
}
