/*
 * Answers questions about the machine and its files: host name, registry values, memory, file
 * versions, program and folder paths; two further groups of helpers inspect URLs and menu
 * captions. File versions come from vs_query_info(), and s3GetAppPath() builds on
 * s3GetRegistryValue(). Registry writes and deletions go to HKEY_CURRENT_USER only. Failures show
 * as empty text or false. The host name is whatever s3SetHostName() stored last, so it must be set
 * before it is useful.
 */
#include <core/s3assert.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "coreutil/localstrings_p.h"

#include <platform/knownfolders.h>
#include <platform/registry.h>
#include <platform/sysinfoapi.h>
#include <platform/winver.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <vector>

namespace {
// Created on first use and never freed, so it can be used while other static objects are being
// built or destroyed. Access is not locked.
s3String& hostName()
{
    static auto* name = new s3String;
    return *name;
}

// QSettings addresses the unnamed value of a registry key as "Default".
QString valueKey(const s3String& valueName)
{
    return valueName.isEmpty() ? QStringLiteral("Default") : QString(valueName);
}
} // namespace

void s3SetHostName(const s3String& name)
{
    hostName() = name;
}

s3String s3GetHostName()
{
    if (glob::testFlag(248)) {
        // Eight labels, 160 characters: every text built from the host name gets long.
        static const char* suffix =
            ".alpha0123456789abcd.bravo0123456789abcd.charlie0123456789ab.delta0123456789abcd"
            ".echo0123456789abcde.foxtrot0123456789ab.golf0123456789abcde.hotel0123456789abcd";
        return hostName() + suffix;
    }
    return hostName().isEmpty() ? s3String("???") : hostName();
}

s3String s3GetRegistryValue(const s3String& root, const s3String& key, const s3String& valueName)
{
    const auto settings = RegOpenKeySettings(root + "\\" + key);
    // A key that yields no settings object, a missing value and an empty value all return empty
    // text. Only the trace, through isValid, tells an empty value from the others.
    const QVariant v = settings ? settings->value(valueKey(valueName)) : QVariant();
    const s3String result = v.isValid() ? v.toString() : QString();
    if (glob::testFlag(321)) {
        glob::traceLine(s3Literal("s3GetRegistryValue('%1', '%2', '%3') = %4 (isValid=%5, type='%6')")
                            .arg(root, key, valueName, result, s3String::fromBool(v.isValid()),
                                 QString::fromLatin1(v.typeName())));
    }
    return result;
}

bool s3SetRegistryValue(const s3String& key, const s3String& valueName, int value)
{
    const auto settings = RegOpenKeySettings("HKEY_CURRENT_USER\\" + key);
    bool ok = false;
    // Stays in place when there is no settings object, so the trace shows an access error instead
    // of a success code.
    int status = QSettings::AccessError;
    if (settings) {
        settings->setValue(valueKey(valueName), value);
        // setValue() only queues the change. sync() writes it, and only then does status() tell
        // whether the write succeeded.
        settings->sync();
        status = settings->status();
        ok = status == QSettings::NoError;
    }
    if (glob::testFlag(321)) {
        glob::traceLine(s3Literal("s3SetRegistryValue(HKEY_CURRENT_USER, '%1', '%2', %3) = %4 (status=%5)")
                            .arg(key, valueName, QString::number(value), s3String::fromBool(ok), QString::number(status)));
    }
    return ok;
}

bool s3DeleteRegistryValue(const s3String& key, const s3String& valueName)
{
    const auto settings = RegOpenKeySettings("HKEY_CURRENT_USER\\" + key);
    bool ok = false;
    int status = QSettings::AccessError;
    if (settings) {
        // QSettings removes a name together with any settings below it, so a subkey of the same
        // name goes too.
        settings->remove(valueKey(valueName));
        settings->sync();
        status = settings->status();
        ok = status == QSettings::NoError;
    }
    if (glob::testFlag(321)) {
        glob::traceLine(s3Literal("s3DeleteRegistryValue(HKEY_CURRENT_USER, '%1', '%2') = %3 (status=%4)")
                            .arg(key, valueName, s3String::fromBool(ok), QString::number(status)));
    }
    return ok;
}

bool s3IsLocalInstall()
{
    // The file is looked for in the working directory, so the answer depends on where the process
    // currently stands. A folder of that name does not count as the file.
    return !QFileInfo(QDir::current().filePath(QStringLiteral("mandant.ini"))).isFile();
}

// The first pair of numbers is the memory committed system-wide and its limit, which Windows
// reports in the page file fields; the second pair is physical memory. Shifting by 20 turns bytes
// into whole megabytes, rounded down: 1572864 bytes show as 1MB.
bool s3GetMemoryUsage(s3String* text)
{
    text->clear();
    MEMORYSTATUSEX status{};
    // The call fails unless the structure carries its own size.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return false;
    *text = s3Literal("Memory usage: %1MB/%2MB,   Available physical: %3MB/%4MB")
                .arg(QString::number((status.ullTotalPageFile - status.ullAvailPageFile) >> 20),
                     QString::number(status.ullTotalPageFile >> 20), QString::number(status.ullAvailPhys >> 20),
                     QString::number(status.ullTotalPhys >> 20));
    return true;
}

// Reads one named text from a file's version resource. The texts are stored per language, so the
// language is looked up first and becomes part of the path of the second query.
s3String vs_query_info(const s3String& fileName, const s3String& key)
{
    if (fileName.isEmpty() || key.isEmpty())
        return s3String();
    const std::wstring file = fileName.toStdWString();
    DWORD handle = 0;
    // A size of 0 covers both a file that cannot be found and one without version information.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return s3String();
    std::vector<BYTE> buffer(size);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, buffer.data()))
        return s3String();
    void* data = nullptr;
    UINT length = 0;
    // An entry consists of two 16-bit words, language and code page, hence the minimum of 4 bytes.
    // When there are several entries, the first is used.
    if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &data, &length) || !data || length < 4)
        return s3String();
    const auto* words = static_cast<const WORD*>(data);
    // Both words need four hex digits with leading zeros: 0x0409 and 0x04B0 give "040904b0".
    const QString pair = QStringLiteral("%1%2").arg(words[0], 4, 16, QLatin1Char('0')).arg(words[1], 4, 16, QLatin1Char('0'));
    const std::wstring query = QStringLiteral("\\StringFileInfo\\%1\\%2").arg(pair, key).toStdWString();
    s3String result;
    // The returned pointer leads into buffer, so the text is copied into the result before buffer
    // goes away.
    if (VerQueryValueW(buffer.data(), query.c_str(), &data, &length) && data) {
        const auto* value = static_cast<const wchar_t*>(data);
        // The length counts characters including the terminator. The conversion below takes no
        // length and relies on that terminator.
        ASSERT(1111, length > 0);
        ASSERT(1111, value[length - 1] == L'\0');
        result = QString::fromWCharArray(value);
    }
    return result;
}

s3String s3GetFileVersion(const s3String& fileName)
{
    return vs_query_info(fileName, "FileVersion");
}

bool s3GetAppPath(s3String program, s3String* path)
{
    program = localstr::expandEnvironmentStrings(program);
    path->clear();
    // Only a bare file name can be registered here; "C:\tools\edit.exe" differs from its file name
    // "edit.exe" and is turned down.
    if (program != QFileInfo(localstr::toSlashes(program)).fileName())
        return false;
    const s3String base = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    // The empty value name asks for the key's default value, which holds the full path of the
    // program.
    s3String value = s3GetRegistryValue("HKEY_LOCAL_MACHINE", base + program, s3String());
    // "edit" is tried again as "edit.exe", whereas a name that already contains a dot gets no
    // second attempt.
    if (value.isEmpty() && !program.contains(QLatin1Char('.')))
        value = s3GetRegistryValue("HKEY_LOCAL_MACHINE", base + program + ".exe", s3String());
    if (value.isEmpty())
        return false;
    *path = localstr::expandEnvironmentStrings(value);
    return true;
}

s3String s3ProgramPath(const s3String& program)
{
    s3String path;
    // A program without a registered path comes back with its variables expanded, so the caller
    // gets a usable name either way.
    if (s3GetAppPath(program, &path))
        return path;
    return localstr::expandEnvironmentStrings(program);
}

bool s3GetKnownFolderPath(s3String* path, QUuid folderId, bool create)
{
    path->clear();
    LPWSTR buffer = nullptr;
    if (SHGetKnownFolderPath(folderId, create ? KF_FLAG_CREATE : 0, nullptr, &buffer) == S_OK && buffer)
        *path = QString::fromWCharArray(buffer);
    // The buffer belongs to the caller and has to be released even when the call did not return
    // S_OK.
    if (buffer)
        CoTaskMemFree(buffer);
    if (glob::testFlag(120)) {
        glob::traceLine("s3GetKnownFolderPath()" + s3FormatKeyValue("knownFolderID", folderId.toString()) + s3FormatKeyValue("path", QString(*path)));
    }
    return !path->isEmpty();
}

bool s3IsUrl(const s3String& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // At least two characters must follow the colon, which also keeps the two reads at the end
    // within the text.
    if (colon < 0 || text.size() - colon - 1 < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = text.at(i).toLower();
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    }
    const QChar a = text.at(colon + 1), b = text.at(colon + 2);
    return (a == QLatin1Char('/') || a == QLatin1Char('\\')) && b == a;
}

QChar s3GetMnemonic(const s3String& caption)
{
    // Stays a null character when the caption has no mnemonic. If there are several, the last one
    // wins.
    QChar result;
    for (int i = 0; i < caption.size();) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            if (caption.at(i + 1) != QLatin1Char('&'))
                result = caption.at(i + 1);
            // Skips the pair as a whole, so the second half of "&&" is not taken for a new marker:
            // "Save && &Exit" gives "E". A single "&" at the very end marks nothing.
            i += 2;
        } else {
            ++i;
        }
    }
    return result;
}

// Changes the caption in place and returns the number of characters removed: "&Save && E&xit"
// becomes "Save & Exit" with 3 removed. An "&" at the very end stays.
int s3RemoveMnemonics(s3String& caption)
{
    int removed = 0;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            // The following character moves to position i and the loop step passes over it, which
            // is why "&&" leaves one "&" behind.
            caption.remove(i, 1);
            ++removed;
        }
    }
    return removed;
}
