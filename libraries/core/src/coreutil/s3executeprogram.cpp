#include <core/s3executeprogram.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3stopwatch.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/process.h>

#include <QProcess>
#include <QRegularExpression>

#include <vector>

namespace {
bool flag(int n)
{
    return glob::testFlags()->contains(n);
}

void trace(const s3String& text)
{
    s3TestausProxy::instance()->write(text);
}

s3String expanded(const s3String& text)
{
    s3String result(text);
    result.expandEnvironmentStrings();
    return result;
}

// A program path as one word of a command line, whatever blanks it holds.
s3String quotedProgram(s3String path)
{
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return "\"" + path + "\"";
}
} // namespace

s3ExecuteProgramHelper::s3ExecuteProgramHelper()
    : m_passwordName("DVEDEP"), m_clientDirName("VOZU_CLIENTWINDIR")
{
    for (const char* name : {"QTWEBENGINE_REMOTE_DEBUGGING", "QT_D3DCREATE_MULTITHREADED", "QT_QPA_PLATFORM"})
        m_qtVariables.append(s3EnvVar(s3String(name)));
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

void s3ExecuteProgramHelper::dumpEnvironment(const s3String& title) const
{
    if (!flag(281))
        return;
    trace("   " + title);
    trace(s3String("   {"));
    QStringList names = ownVariableNames();
    for (const s3EnvVar& v : m_qtVariables)
        names << v.name();
    for (const QString& name : names) {
        s3String value = qEnvironmentVariable(name.toLocal8Bit().constData());
        // The password itself never reaches the trace.
        if (name == m_passwordName && !value.isEmpty())
            value = "********";
        trace(s3Literal("      %1=\"%2\"").arg(name, value));
    }
    trace(s3String("   }"));
}

void s3ExecuteProgramHelper::setEnvironmentForExternalPrograms()
{
    const s3String title = "s3ExecuteProgramHelper::setEnvironmentForExternalPrograms";
    dumpEnvironment(title + " (1)");
    const s3String clientDir = glob::session()->clientDir();
    if (!clientDir.isEmpty())
        s3EnvVar(m_clientDirName).set(clientDir);
    dumpEnvironment(title + " (2)");
}

void s3ExecuteProgramHelper::clearQtEnvironmentForExternalPrograms()
{
    const s3String title = "s3ExecuteProgramHelper::clearQtEnvironmentForExternalPrograms";
    dumpEnvironment(title + " (1)");
    for (s3EnvVar& v : m_qtVariables)
        v.unset();
    dumpEnvironment(title + " (2)");
}

void s3ExecuteProgramHelper::setOneTimePasswordForExternalPrograms(const s3String& password)
{
    const s3String title = "s3ExecuteProgramHelper::setOneTimePasswordForExternalPrograms";
    dumpEnvironment(title + " (1)");
    if (!password.isEmpty())
        s3EnvVar(m_passwordName).set(password);
    dumpEnvironment(title + " (2)");
}

void s3ExecuteProgramHelper::restoreEnvironment()
{
    s3EnvVar(m_passwordName).unset();
    s3EnvVar(m_clientDirName).unset();
    for (s3EnvVar& v : m_qtVariables)
        v.restore();
    dumpEnvironment("s3ExecuteProgramHelper::restoreEnvironment");
}

bool s3ExecuteProgram(const s3String& program, const s3String& arguments, const s3String& oneTimePassword,
                      bool wait, s3String* errorText)
{
    errorText->clear();
    if (flag(199)) {
        trace(s3Literal("EXECUTE PROGRAM: %1 %2").arg(program, arguments));
        return false;
    }
    if (flag(281) || flag(121))
        trace(s3Literal("s3ExecuteProgram(program=%1 arguments='%2')").arg(program, arguments));

    s3String commandLine = s3Literal("%1 %2").arg(quotedProgram(s3ProgramPath(program)), arguments);
    if (glob::session()->clientDir().isEmpty() && commandLine.toSlashes().contains(QLatin1String("qvl/gui/nuvaroviewer"))) {
        static const QRegularExpression viewerArguments[] = {
            QRegularExpression(QStringLiteral("/ini=(%VOZU_CLIENTWINDIR%)?\\\\qvl\\\\gui\\\\nuvaro_viewer.ini")),
            QRegularExpression(QStringLiteral("/mandantini=(%VOZU_CLIENTWINDIR%)?\\\\mandant.ini")),
            QRegularExpression(QStringLiteral("/exportdir=(%VOZU_CLIENTWINDIR%)?\\\\qvl\\\\daten")),
        };
        for (const QRegularExpression& re : viewerArguments)
            commandLine.remove(re);
    }

    s3ExecuteProgramHelper* helper = s3ExecuteProgramHelper::instance();
    bool started = false;
    PROCESS_INFORMATION info{};
    s3StopWatch watch;
    {
        QMutexLocker lock(&helper->environmentLock());
        helper->setEnvironmentForExternalPrograms();
        commandLine.expandEnvironmentStrings();
        helper->clearQtEnvironmentForExternalPrograms();
        helper->setOneTimePasswordForExternalPrograms(oneTimePassword);
        if (flag(281))
            trace(s3Literal("   CreateProcess cmd='%1'").arg(commandLine));
        watch.start();
        std::vector<wchar_t> buffer(size_t(commandLine.size()) + 1, L'\0');
        commandLine.toWCharArray(buffer.data());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                 nullptr, nullptr, &startup, &info);
        if (!started)
            *errorText = commandLine + "\n" + s3GetLastErrorText();
        // The program has its own copy now; the client's environment is clean again.
        helper->restoreEnvironment();
    }
    if (started) {
        CloseHandle(info.hThread);
        if (wait)
            WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
    if (flag(281)) {
        trace(s3Literal("   started = %1, elapsed = %2 ms, errorString = '%3'")
                  .arg(s3String::fromBool(started), QString::number(watch.elapsed()), *errorText));
    }
    return started;
}

bool s3ExecuteProgramDetached(const s3String& program, const QStringList& arguments, s3String* errorText)
{
    errorText->clear();
    const bool traced = flag(281) || flag(314);
    if (traced)
        trace(s3Literal("s3ExecuteProgramDetached(program=%1 arguments='%2')").arg(program, arguments.join(' ')));
    const s3String path = s3ProgramPath(program);
    QStringList expandedArguments;
    for (const QString& a : arguments)
        expandedArguments << expanded(a);
    if (traced) {
        trace(s3Literal("   QProcess::startDetached appPath='%1' argumentsWithExpandedEnvironmentStrings='%2'")
                  .arg(path, expandedArguments.join(' ')));
    }
    qint64 pid = 0;
    const bool started = QProcess::startDetached(path.toSlashes(), expandedArguments, QString(), &pid);
    if (!started)
        *errorText = s3Literal("%1 %2\n\n%3").arg(path, expandedArguments.join(' '), s3GetLastErrorText());
    if (traced) {
        trace(s3Literal("   started=%1 pid=%2 errorString='%3'")
                  .arg(s3String::fromBool(started), QString::number(pid), *errorText));
    }
    return started;
}
