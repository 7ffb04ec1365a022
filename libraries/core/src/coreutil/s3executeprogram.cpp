/*
 * Starts other programs, either through CreateProcessW with an environment of their own or
 * detached through QProcess. s3ExecuteProgram() builds a command line, gets the child's variables
 * from s3ExecuteProgramHelper, expands the line with them and can wait for the program to end.
 * s3ExecuteProgramDetached() passes an argument list, expands it from this process's environment
 * and does not wait. Both clear errorText first, so it must not be null, and return whether the
 * start succeeded, not how the program ended.
 */
#include <core/s3executeprogram.h>
#include <core/s3commandtext.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3stopwatch.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/errhandlingapi.h>
#include <platform/process.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <vector>

namespace {

s3String expanded(const s3String& text)
{
    s3String result(text);
    result.expandEnvironmentStrings();
    return result;
}

// A program path as one word of a command line, whatever blanks it holds.
s3String quotedProgram(s3String path)
{
    // Quotes already there are taken off first, so that they are not doubled.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return "\"" + path + "\"";
}
} // namespace

s3ExecuteProgramHelper::s3ExecuteProgramHelper()
    : m_passwordName("DVEDEP"), m_clientDirName("VOZU_CLIENTWINDIR"),
      m_qtVariables({QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("QT_D3DCREATE_MULTITHREADED"),
                     QStringLiteral("QT_QPA_PLATFORM")})
{
}

s3ExecuteProgramHelper* s3ExecuteProgramHelper::instance()
{
    static s3ExecuteProgramHelper* helper = new s3ExecuteProgramHelper;
    return helper;
}

QStringList s3ExecuteProgramHelper::ownVariableNames() const
{
    return {m_passwordName, m_clientDirName};
}

void s3ExecuteProgramHelper::dumpEnvironment(const s3String& title, const QProcessEnvironment& environment) const
{
    if (!glob::testFlag(281))
        return;
    glob::traceLine("   " + title);
    glob::traceLine(s3String("   {"));
    for (const QString& name : ownVariableNames() + m_qtVariables) {
        s3String value = environment.value(name);
        // The password itself never reaches the trace.
        if (name == m_passwordName && !value.isEmpty())
            value = s3SecretMask;
        glob::traceLine(s3Literal("      %1=\"%2\"").arg(name, value));
    }
    glob::traceLine(s3String("   }"));
}

QProcessEnvironment s3ExecuteProgramHelper::environmentForExternalPrograms(const s3String& oneTimePassword) const
{
    // This is a copy: the changes below reach the child but not this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const s3String clientDir = glob::session()->clientDir();
    if (!clientDir.isEmpty())
        environment.insert(m_clientDirName, clientDir);
    // Taken out so that a child that uses Qt does not inherit these settings.
    for (const QString& name : m_qtVariables)
        environment.remove(name);
    if (!oneTimePassword.isEmpty())
        environment.insert(m_passwordName, oneTimePassword);
    dumpEnvironment("s3ExecuteProgramHelper::environmentForExternalPrograms", environment);
    return environment;
}

// Builds the layout CreateProcessW expects: each entry ends with a NUL, and one more NUL ends the
// block. A=1 and B=2 become "A=1 NUL B=2 NUL NUL".
std::vector<wchar_t> s3ExecuteProgramHelper::environmentBlock(const QProcessEnvironment& environment)
{
    std::vector<wchar_t> block;
    for (const QString& entry : environment.toStringList()) {
        const std::wstring wide = entry.toStdWString();
        block.insert(block.end(), wide.begin(), wide.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

bool s3ExecuteProgram(const s3String& program, const s3String& arguments, const s3String& oneTimePassword,
                      bool wait, s3String* errorText)
{
    errorText->clear();
    // Test flag 199 only traces the call. The result is then false with an empty errorText, so
    // false does not always come with an error text.
    if (glob::testFlag(199)) {
        glob::traceLine(s3Literal("EXECUTE PROGRAM: %1 %2").arg(program, arguments));
        return false;
    }
    if (glob::testFlag(281) || glob::testFlag(121))
        glob::traceLine(s3Literal("s3ExecuteProgram(program=%1 arguments='%2')").arg(program, arguments));

    // Only the program is quoted here; the arguments are appended as they are, so the caller has
    // to quote those that hold blanks.
    s3String commandLine = s3Literal("%1 %2").arg(quotedProgram(s3ProgramPath(program)), arguments);
    // Without a client directory these viewer arguments have no base to refer to, so they are
    // removed. This has to happen before the expansion below, because the patterns look for the
    // unexpanded variable name.
    if (glob::session()->clientDir().isEmpty() && commandLine.toSlashes().contains(QLatin1String("qvl/gui/nuvaroviewer"))) {
        static const QRegularExpression viewerArguments[] = {
            QRegularExpression(QStringLiteral("/ini=(%VOZU_CLIENTWINDIR%)?\\\\qvl\\\\gui\\\\nuvaro_viewer.ini")),
            QRegularExpression(QStringLiteral("/mandantini=(%VOZU_CLIENTWINDIR%)?\\\\mandant.ini")),
            QRegularExpression(QStringLiteral("/exportdir=(%VOZU_CLIENTWINDIR%)?\\\\qvl\\\\daten")),
        };
        for (const QRegularExpression& re : viewerArguments)
            commandLine.remove(re);
    }

    // The program's own environment; the client's is left as it is.
    const QProcessEnvironment environment =
        s3ExecuteProgramHelper::instance()->environmentForExternalPrograms(oneTimePassword);
    // Uses the child's set, so %VOZU_CLIENTWINDIR% becomes the session's client directory even if
    // this process does not have the variable.
    commandLine.expandEnvironmentStrings(environment);
    if (glob::testFlag(281))
        glob::traceLine(s3Literal("   CreateProcess cmd='%1'").arg(commandLine));
    s3StopWatch watch;
    watch.start();
    // CreateProcessW may write to the command line, so it gets a buffer of its own. toWCharArray()
    // adds no terminator; the extra zero element provides it.
    std::vector<wchar_t> buffer(size_t(commandLine.size()) + 1, L'\0');
    commandLine.toWCharArray(buffer.data());
    std::vector<wchar_t> block = s3ExecuteProgramHelper::environmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    // With no application name given, the first quoted word of the line names the program.
    // CREATE_UNICODE_ENVIRONMENT has to be set because the block holds wide characters.
    const bool started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                                        NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
                                        &startup, &info);
    // The error text is fetched at once, before another system call can replace the last error.
    if (!started)
        *errorText = commandLine + "\n" + s3GetLastErrorText();
    if (started) {
        // Closing the handles only releases them; the program goes on running. The process handle
        // has to stay open until the wait is over.
        CloseHandle(info.hThread);
        if (wait)
            WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
    if (glob::testFlag(281)) {
        glob::traceLine(s3Literal("   started = %1, elapsed = %2 ms, errorString = '%3'")
                            .arg(s3String::fromBool(started), QString::number(watch.elapsed()), *errorText));
    }
    return started;
}

bool s3ExecuteProgramDetached(const s3String& program, const QStringList& arguments, s3String* errorText)
{
    errorText->clear();
    const bool traced = glob::testFlag(281) || glob::testFlag(314);
    if (traced)
        glob::traceLine(s3Literal("s3ExecuteProgramDetached(program=%1 arguments='%2')").arg(program, arguments.join(' ')));
    const s3String path = s3ProgramPath(program);
    QStringList expandedArguments;
    // Each argument is expanded by itself, so a value with blanks stays one argument.
    for (const QString& a : arguments)
        expandedArguments << expanded(a);
    if (traced) {
        glob::traceLine(s3Literal("   QProcess::startDetached appPath='%1' argumentsWithExpandedEnvironmentStrings='%2'")
                            .arg(path, expandedArguments.join(' ')));
    }
    qint64 pid = 0;
    const bool started = QProcess::startDetached(path.toSlashes(), expandedArguments, QString(), &pid);
    if (!started) {
        // The detached start leaves errno to whatever ran last; a missing or
        // non-executable program is named by its own cause.
        const QString file = path.toSlashes();
        // A name without a slash is looked up in the search path, so testing it as a file here
        // would say nothing.
        if (file.contains(QLatin1Char('/'))) {
            const QFileInfo info(file);
            if (!info.exists())
                SetLastError(DWORD(ENOENT));
            else if (!info.isExecutable())
                SetLastError(DWORD(EACCES));
        }
        *errorText = s3Literal("%1 %2\n\n%3").arg(path, expandedArguments.join(' '), s3GetLastErrorText());
    }
    if (traced) {
        glob::traceLine(s3Literal("   started=%1 pid=%2 errorString='%3'")
                            .arg(s3String::fromBool(started), QString::number(pid), *errorText));
    }
    return started;
}
