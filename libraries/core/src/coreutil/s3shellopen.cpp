/*
 * Opens a file or URL with the program registered for it, giving that program an environment of
 * its own. The name is expanded, optionally waited for, brought to native form and passed to the
 * shell call; the returned code then selects the error text. When no program is registered, the
 * system's Open With dialog is started instead. The variant with a model only looks up the owner
 * window first.
 */
#include <core/s3executeprogram.h>
#include <core/s3fileinfo.h>
#include <core/s3guihooks.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3shellopen.h>
#include <core/s3stopwatch.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/errhandlingapi.h>
#include <platform/process.h>
#include <platform/shellapi.h>
#include <platform/sysinfoapi.h>

#include <QDir>
#include <QProcessEnvironment>
#include <QThread>

#include <vector>

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}
} // namespace

bool s3ShellOpen(s3EventModel* model, const s3String& fileNameOrURL, const s3String& operation,
                 const s3String& parameters, const s3String& oneTimePassword, int waitMs, s3String* errorText)
{
    // A null model or an unset hook leads to a null owner, and the call then goes ahead without an
    // owner window.
    return s3ShellOpenWithOwner(s3WinIdOf(s3AktFrameOf(model)), fileNameOrURL, operation, parameters,
                                oneTimePassword, waitMs, errorText);
}

bool s3ShellOpenWithOwner(HWND owner, const s3String& fileNameOrURL, const s3String& operation,
                          const s3String& parameters, const s3String& oneTimePassword, int waitMs,
                          s3String* errorText)
{
    // errorText is written without a check, so it must not be null.
    errorText->clear();
    // With this flag nothing is opened. The result is false with an empty error text, unlike the
    // real failures below, which start from a message.
    if (glob::testFlag(199)) {
        glob::traceLine(s3Literal("SHELLOPEN FILE: %1 %2 %3").arg(fileNameOrURL, operation, parameters));
        return false;
    }
    // The opened program's own environment, like that of a program start; the
    // client's is left as it is.
    const QProcessEnvironment environment =
        s3ExecuteProgramHelper::instance()->environmentForExternalPrograms(oneTimePassword);
    s3String name = fileNameOrURL;
    // Expanded from the same environment the opened program gets, so a variable in the name means
    // the same to both.
    name.expandEnvironmentStrings(environment);
    if (glob::testFlag(281)) {
        glob::traceLine("s3ShellOpen()" + s3FormatKeyValue("fileNameOrURL", QString(fileNameOrURL)) + s3FormatKeyValue("operation", QString(operation)) + s3FormatKeyValue("parameters", QString(parameters)));
        glob::traceLine("  " + s3FormatKeyValue("expandedFileNameOrURL", QString(name)));
    }
    // Gives a file that is still being written time to appear, polling every 10 ms and blocking
    // the calling thread. After waitMs the open is tried anyway, so a file that never appears is
    // reported by the shell call. Relative names are not waited for.
    if (waitMs > 0 && s3FileInfo(name).isAbsolute()) {
        s3StopWatch watch;
        watch.start();
        while (!s3FileInfo(name).exists() && watch.elapsed() < waitMs)
            QThread::msleep(10);
    }
    *errorText = s3GetMessageText(3642);
    // Only a local name gets the separators of the file system; a URL stays as it is.
    const bool isUrl = s3IsUrl(name);
    const s3String target = isUrl ? name : s3String(QDir::toNativeSeparators(name.toSlashes()));

    // These strings must be named variables: the call receives pointers into them, which have to
    // stay valid until it returns.
    const std::wstring op = wide(operation), file = wide(target), params = wide(parameters);
    std::vector<wchar_t> block = s3ExecuteProgramHelper::environmentBlock(environment);
    // The returned handle is really a number, with values below 32 standing for errors. An empty
    // operation is passed as null, which selects the default verb of the file type.
    const intptr_t code = reinterpret_cast<intptr_t>(winvyxShellExecuteWithEnvironment(
        owner, operation.isEmpty() ? nullptr : op.c_str(), file.c_str(), params.c_str(), nullptr, SW_SHOW,
        block.data()));
    // Fetched directly after the call, because the tracing and message lookups that follow could
    // change the last error.
    const s3String lastError = code < 32 ? s3GetLastErrorText() : s3String();
    if (code >= 32) {
        if (glob::testFlag(281))
            glob::traceLine(s3String("   --> true"));
        return true;
    }
    if (glob::testFlag(281))
        glob::traceLine(s3Literal("   --> false, hret=%1, winErrMsg='%2'").arg(QString::number(code), lastError));
    if (code == SE_ERR_ACCESSDENIED) {
        *errorText = s3GetMessageText(4297);
        return false;
    }
    if (code == SE_ERR_NOASSOC) {
        std::vector<wchar_t> buffer(3000, L'\0');
        // Without the system folder the dialog cannot be located; the general message set before
        // the call stays as the error text.
        if (GetSystemDirectoryW(buffer.data(), UINT(buffer.size())) == 0)
            return false;
        const s3String systemDir = QString::fromWCharArray(buffer.data());
        // The Open With dialog comes from the system's own folder, never from a search.
        const s3String program = QDir::toNativeSeparators(s3FilePathInDir(systemDir, "rundll32.exe"));
        // rundll32 expects library and entry point joined by a comma, then the argument, as in
        // "C:\Windows\System32\shell32.dll,OpenAs_RunDLL C:\data\a.xyz".
        const s3String arguments =
            s3Literal("%1,OpenAs_RunDLL %2")
                .arg(QDir::toNativeSeparators(s3FilePathInDir(systemDir, "shell32.dll")), target);
        // From here the result is that of starting rundll32, no longer that of opening the file.
        return s3ExecuteProgram(program, arguments, s3String(), false, errorText);
    }
    *errorText += s3Literal("\n(%1)\n").arg(lastError);
    return false;
}
