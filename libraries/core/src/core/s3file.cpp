/*
 * Extends QFile with slash conversion of names, forced removal of write-protected files, and error
 * texts taken from the message dictionary. s3CopyFile combines these: it clears away an existing
 * target if asked, copies, and reports failures through optional outputs. Test flag 226 traces
 * each copy made through s3File::copy.
 */
#include <core/s3file.h>

#include <core/s3dir.h>
#include <core/s3fileinfo.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QStringList>

namespace {
constexpr int kFileTraceFlag = 226;
// The value of QFileDevice::RemoveError, passed as the fallback when removing a target fails.
constexpr int kRemoveError = 9;
constexpr QFileDevice::Permissions kOwnerWrite = QFileDevice::WriteOwner | QFileDevice::WriteUser;

// "%1", "%2" in one pass. Unlike QString::arg it stays quiet when a text has
// no placeholder, as the missing-number mark of the dictionary has none.
s3String fillPlaceholders(const s3String& text, const QStringList& values)
{
    s3String out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const int index = text.at(i + 1).digitValue();
            // Inserted values are not scanned again, so a file name containing "%2" stays intact.
            // A number without a value, such as "%3" with two values, is copied as it stands.
            if (index >= 1 && index <= values.size()) {
                out += values.at(index - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

s3File::s3File(const QString& fileName)
{
    setFileName(fileName);
}

s3File::s3File(const QFileInfo& info)
{
    setFileName(info.filePath());
}

s3File::~s3File() = default;

void s3File::setFileName(const QString& name)
{
    QFile::setFileName(s3String(name).toSlashes());
}

QString s3File::fileName() const
{
    return QFile::fileName();
}

bool s3File::rename(const s3String& newName)
{
    return QFile::rename(s3String(newName).toSlashes());
}

// Queries the file system afresh on each call; a directory of that name does not count.
bool s3File::existsAsFile() const
{
    const QFileInfo info(QFile::fileName());
    return info.exists() && !info.isDir();
}

bool s3File::createIfMissing()
{
    // The check must come first, because opening with WriteOnly would truncate an existing file.
    if (existsAsFile())
        return true;
    if (!open(QIODevice::WriteOnly))
        return false;
    close();
    return true;
}

// Succeeds at once if no plain file has that name. With force, a failed attempt is repeated after
// granting the owner write permission.
bool s3File::remove(bool force)
{
    if (!existsAsFile())
        return true;
    if (QFile::remove())
        return true;
    if (!force)
        return false;
    // Asked of the file system: the device keeps what it read first.
    const Permissions before = QFile::permissions(QFile::fileName());
    if (!makeWritable())
        return false;
    if (QFile::remove())
        return true;
    // The file is still there, so it gets back the permissions it had before the attempt.
    setPermissions(before);
    return false;
}

bool s3File::makeWritable()
{
    // Only the owner: on a multi-user system a file made writable for group
    // and others would stay open to everyone after a failed removal.
    const Permissions current = QFile::permissions(QFile::fileName());
    if ((current & kOwnerWrite) == kOwnerWrite)
        return true;
    // Adds the owner bits to the current ones, leaving group and others as they were.
    return setPermissions(current | kOwnerWrite);
}

bool s3File::copy(const s3String& newName)
{
    const bool result = QFile::copy(s3String(newName).toSlashes());
    if (glob::testFlags()->contains(kFileTraceFlag)) {
        // Created after the copy, so that it sees the new size; a missing target is logged as 0.
        const QFileInfo target(s3String(newName).toSlashes());
        s3TestausProxy::instance()->write(
            s3String("s3File::copy") + s3Literal("() fileName=%1 fileSize=%2 newName=%3 --> ret=%4 newSize=%5")
                                           .arg(fileName(), QString::number(size()), newName, s3String::fromBool(result),
                                                QString::number(target.exists() ? target.size() : 0)));
    }
    return result;
}

s3String s3File::translatedErrorString() const
{
    // Recognises the plain English system texts; any other wording is returned unchanged.
    const QString text = errorString();
    if (text == QLatin1String("Permission denied"))
        return s3GetMessageText(4297);
    if (text == QLatin1String("Too many open files"))
        return s3GetMessageText(9072);
    if (text == QLatin1String("No such file or directory"))
        return s3GetMessageText(9061);
    if (text == QLatin1String("No space left on device"))
        return s3GetMessageText(363);
    return text;
}

// Builds two lines, the failed operation with the file name and then the system's reason. The
// fallback kind is used when the device itself holds no error.
s3String s3File::errorText(int fallbackError) const
{
    int kind = error();
    if (kind == NoError)
        kind = fallbackError;
    s3String text;
    // The messages follow the order of the Qt error codes from ReadError = 1, so RemoveError = 9
    // selects 7036 + 9 - 1 = 7044.
    if (kind >= ReadError && kind <= CopyError)
        text = fillPlaceholders(s3GetMessageText(7036 + kind - ReadError), {fileName()});
    else if (kind == NoError)
        text = fileName();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += translatedErrorString();
    return text;
}

// Both output pointers may be null. The error text is cleared at the start, while the error code
// is written only on the way out, with 0 for success.
bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite, int* errorCode,
                s3String* errorText)
{
    if (errorText)
        errorText->clear();
    s3File from(source);
    if (overwrite) {
        s3File to(target);
        // QFile::copy refuses an existing target, so it is removed first. That happens only if the
        // source exists, which keeps a mistyped source from costing the target, and only if the
        // two names differ, since otherwise the source would be deleted.
        if (from.existsAsFile() && to.existsAsFile() && s3FileInfo(from.name()) != s3FileInfo(to.name()) && !to.remove(true)) {
            if (errorCode)
                *errorCode = to.error();
            if (errorText)
                *errorText = to.errorText(kRemoveError);
            return false;
        }
    }
    if (from.copy(target)) {
        if (errorCode)
            *errorCode = 0;
        return true;
    }
    if (errorCode)
        *errorCode = from.error();
    if (errorText)
        *errorText = fillPlaceholders(s3GetMessageText(7065), {source, target}) + QLatin1Char('\n') + from.translatedErrorString();
    return false;
}

bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite, s3String* errorText)
{
    return s3CopyFile(source, target, overwrite, nullptr, errorText);
}

bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite)
{
    return s3CopyFile(source, target, overwrite, nullptr, nullptr);
}
