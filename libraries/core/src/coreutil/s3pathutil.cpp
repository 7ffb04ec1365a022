/*
 * Supplies error texts, directory creation, client path conversion and whole-file reading. Path
 * input is first brought to forward slashes, and the client path functions return native
 * separators. Their overloads without a directory take it from the session, so a session must
 * exist before they are called.
 */
#include <core/s3pathutil.h>

#include <core/s3dir.h>
#include <core/s3file.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>

#include <platform/errhandlingapi.h>

#include <QFileInfo>

s3String s3SystemErrorText(int code)
{
    return qt_error_string(code);
}

s3String s3GetLastErrorText()
{
    // Read first: anything called afterwards may change it.
    const DWORD code = GetLastError();
    WCHAR buffer[512];
    // System messages can contain placeholders such as %1; without the ignore flag the call would
    // look for arguments that are not passed. A length of 0, for an unknown code or a text too
    // long for the buffer, leaves just the number as the result.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, buffer, DWORD(sizeof buffer / sizeof buffer[0]), nullptr);
    const s3String number = s3Literal("(%1)").arg(QString::number(code));
    // System messages end with a line break, which would otherwise separate the text from the
    // number.
    const QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
    // Puts the code back, so a caller can still query it after fetching the text.
    SetLastError(code);
    if (text.isEmpty())
        return number;
    return text + QLatin1Char(' ') + number;
}

bool s3CreateDirectory(const s3String& path, s3String* errorText)
{
    if (errorText)
        errorText->clear();
    // An empty path and an existing directory both count as success, with the error text left
    // empty.
    if (path.isEmpty() || QFileInfo(s3String(path).toSlashes()).isDir())
        return true;
    if (s3Dir(s3String(QDir::currentPath())).mkpath(path))
        return true;
    if (errorText) {
        s3String message = s3GetMessageText(2592);
        if (message.startsWith("*** "))
            message = "Directory cannot be created";
        *errorText = s3Literal("%1\n\n%2").arg(message, path);
    }
    return false;
}

s3String s3FilePathInDir(const s3String& dir, const s3String& name)
{
    if (dir.isEmpty())
        return s3String(name).toSlashes();
    return s3Dir(dir).filePath(name);
}

s3String s3ClientFilePath(const s3String& name, const s3String& clientDir)
{
    return QDir::toNativeSeparators(s3FilePathInDir(clientDir, name));
}

s3String s3ClientRelativePath(s3String path, const s3String& clientDir)
{
    path = QDir::toNativeSeparators(s3String(path).toSlashes());
    if (clientDir.isEmpty())
        return path;
    // The closing separator keeps the match to whole folder names: with "/app", "/APP/sub/a.txt"
    // becomes "sub/a.txt", while "/application/a.txt" stays complete.
    const QString prefix = QDir::toNativeSeparators(s3String(clientDir).toSlashes()) + QDir::separator();
    if (path.startsWith(prefix, Qt::CaseInsensitive))
        path.remove(0, prefix.size());
    return path;
}

s3String s3ClientFilePath(const s3String& name)
{
    return s3ClientFilePath(name, glob::session()->clientDir());
}

s3String s3ClientRelativePath(s3String path)
{
    return s3ClientRelativePath(std::move(path), glob::session()->clientDir());
}

s3String s3ReadTextFileUtf8(const s3String& fileName)
{
    s3File file(fileName);
    // An unreadable file gives the same empty result as an empty one. Text mode turns CR LF line
    // ends into LF.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return s3String();
    return QString::fromUtf8(file.readAll());
}
