/*
 * Opens files and addresses through a desktop opener program and looks up open commands in the
 * registry store. ShellExecuteW forwards to winvyxShellExecuteWithEnvironment, which checks the
 * file, builds a command line for CreateProcessW, waits briefly and turns the opener's exit code
 * into a ShellExecute result. AssocQueryStringW goes from an extension to its class and then to
 * that class's command.
 */
#include <platform/errhandlingapi.h>
#include <platform/process.h>
#include <platform/registry.h>
#include <platform/shellapi.h>

#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <cwchar>
#include <string>

namespace {
HINSTANCE result(INT code)
{
    // ShellExecute reports through a handle-sized number: above 32 is success, so 42 passes and
    // the SE_ERR_ codes do not.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

// A quoted command-line word that the Windows splitting rules give back unchanged.
std::wstring quoted(const QString& word)
{
    std::wstring out = L"\"";
    int backslashes = 0;
    for (QChar c : word) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
        } else if (c == QLatin1Char('"')) {
            out.append(size_t(backslashes * 2 + 1), L'\\');
            out += L'"';
            backslashes = 0;
            continue;
        } else {
            backslashes = 0;
        }
        out += wchar_t(c.unicode());
    }
    // The loop copied these backslashes once; adding as many again keeps them from escaping the
    // closing quote. A word ending in one backslash ends in two before the quote.
    out.append(size_t(backslashes), L'\\');
    out += L'"';
    return out;
}
} // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand)
{
    return winvyxShellExecuteWithEnvironment(owner, operation, file, parameters, directory, showCommand, nullptr);
}

HINSTANCE winvyxShellExecuteWithEnvironment(HWND, LPCWSTR, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT,
                                            LPVOID environment)
{
    if (!file || !*file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(SE_ERR_FNF);
    }
    QString name = QString::fromWCharArray(file);
    // Anything with :// goes to the opener as it is, without the file checks.
    const bool isUrl = name.contains(QStringLiteral("://"));
    if (!isUrl) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(name);
        if (!info.exists()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return result(SE_ERR_FNF);
        }
        if (!info.isReadable()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return result(SE_ERR_ACCESSDENIED);
        }
        // An absolute path also keeps a name such as -x from looking like an option to the opener.
        name = info.absoluteFilePath();
    }
    QString opener = qEnvironmentVariable("WINVYX_SHELL_OPENER");
    if (opener.isEmpty())
        opener = QStringLiteral("xdg-open");

    std::wstring line = quoted(opener) + L" " + quoted(name);
    // Parameters are added unquoted so that CreateProcessW splits them into separate words.
    if (parameters && *parameters)
        line += L" " + std::wstring(parameters);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT,
                        environment, nullptr, &si, &pi)) {
        return result(SE_ERR_NOASSOC);
    }
    // The opener hands over and ends quickly; a program that keeps running
    // was found and started.
    INT code = 42;
    DWORD error = 0;
    // Still running after 3 seconds counts as started, so code stays 42.
    if (WaitForSingleObject(pi.hProcess, 3000) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(pi.hProcess, &exitCode);
        if (exitCode == 3) { // xdg-open: no program for this kind of file
            error = ERROR_NO_ASSOCIATION;
            code = SE_ERR_NOASSOC;
        } else if (exitCode == 2) {
            error = ERROR_FILE_NOT_FOUND;
            code = SE_ERR_FNF;
        } else if (exitCode != 0) { // the associated program could not do it
            error = ERROR_NO_ASSOCIATION;
            code = SE_ERR_ASSOCINCOMPLETE;
        }
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Set after the handles are closed, since CloseHandle may set an error too.
    if (error)
        SetLastError(error);
    return result(code);
}

HRESULT AssocQueryStringW(DWORD, int kind, LPCWSTR assoc, LPCWSTR extra, LPWSTR out, DWORD* size)
{
    constexpr HRESULT kFail = HRESULT(0x80004005u);
    if (kind != ASSOCSTR_COMMAND || !assoc || !size || (extra && *extra && std::wcscmp(extra, L"open") != 0))
        return kFail;
    auto defaultValue = [](const QString& key) {
        std::unique_ptr<QSettings> settings = RegOpenKeySettings(QStringLiteral("HKEY_CLASSES_ROOT\\") + key);
        return settings ? settings->value(QStringLiteral("Default")).toString() : QString();
    };
    // For .txt whose default is txtfile, the command is read from txtfile\shell\open\command.
    const QString className = defaultValue(QString::fromWCharArray(assoc));
    const QString command = className.isEmpty() ? QString() : defaultValue(className + QStringLiteral("\\shell\\open\\command"));
    if (command.isEmpty())
        return kFail;
    const std::wstring text = command.toStdWString();
    // Sizes count characters with the terminator: a command of 10 needs 11, and a smaller or
    // missing buffer gets only that number back.
    const DWORD needed = DWORD(text.size()) + 1;
    if (!out || *size < needed) {
        *size = needed;
        return E_POINTER_RESULT;
    }
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    *size = needed;
    return 0;
}
