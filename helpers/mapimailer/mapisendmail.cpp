/*
 * Hands one Unicode message to Simple MAPI through the first entry point that can be had.
 * mapiSendMail asks the stub library for MAPISendMailW; failing that, loadPrivateMapi looks up the
 * default mail client in the registry, current user before local machine, and the same entry of
 * that client's library is tried. When no wide entry was called, AnsiMessage copies the message
 * into 8-bit records for the stub's MAPISendMail. The UTF-8 flag found beside the library path
 * travels back to mapiSendMail and decides how subject and body are encoded in that last step.
 */
#include "mapisendmail.h"

#include <platform/registry.h>
#include <platform/sysinfoapi.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>

#include <list>
#include <vector>

namespace {

constexpr wchar_t kStubLibrary[] = L"mapi32.dll";

QString systemFolder()
{
    wchar_t buffer[260] = {};
    const UINT length = GetSystemDirectoryW(buffer, 260);
    // GetSystemDirectoryW answers 0 on failure and the size it needs when the buffer is too small,
    // so a length outside 1 to 259 gives an empty string.
    return length > 0 && length < 260 ? QString::fromWCharArray(buffer, int(length)) : QString();
}

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// "%NAME%" references of an expandable registry string.
QString expandEnvironment(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("%([^%]+)%"));
    QString out = text;
    QRegularExpressionMatch match;
    int from = 0;
    // The search resumes behind the inserted value, so percent signs inside a value are not
    // expanded again. With HOME set to "/home/a", "%HOME%\x.dll" becomes "/home/a\x.dll" and the
    // search goes on at position 7.
    while ((match = reference.match(out, from)).hasMatch()) {
        const QString name = match.captured(1);
        // A reference to a variable that is not set stays in the text as written; moving past it
        // keeps the loop from matching it forever.
        if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            from = match.capturedEnd();
            continue;
        }
        const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
        out.replace(match.capturedStart(), match.capturedLength(), value);
        from = match.capturedStart() + value.size();
    }
    return out;
}

// Counts the terminating null, which is why texts are cut to kMaxPath - 1, 259 characters.
constexpr int kMaxPath = 260;
constexpr UINT kFileNotFound = 2;
constexpr UINT kUnknownComponent = 1611;
// The default mode lets the installer install what is missing; the existing mode only asks for
// what is already there.
constexpr int kInstallModeDefault = 0;
constexpr int kInstallModeExisting = -1;

using MsiProvideQualifiedComponent = UINT (*)(LPCWSTR component, LPCWSTR qualifier, DWORD installMode, LPWSTR path,
                                              DWORD* capacity);

QString mailKeyPath(const QString& root)
{
    return root + QStringLiteral("\\Software\\Clients\\Mail");
}

// A "Default" value of a registry stand-in key, the key's unnamed value.
QString keyDefault(QSettings& key)
{
    return key.value(QStringLiteral("Default")).toString();
}

// A DWORD of the key; fallback when it is missing or no number.
int dwordValue(QSettings& key, const QString& name, int fallback)
{
    bool ok = false;
    const int value = key.value(name).toInt(&ok);
    return ok ? value : fallback;
}

// "mapisvc.inf" on the search path: the program's folder, the current one,
// the system folder and PATH.
bool mapiServiceFileFound()
{
    QStringList folders{QCoreApplication::applicationDirPath(), QDir::currentPath(), systemFolder()};
    folders += qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("mapisvc.inf"))).isFile())
            return true;
    return false;
}

// The terminal services test; this platform has no terminal server of its own.
bool isTerminalServer()
{
    return false;
}

// Tries the qualifier "1033\NT" before plain "1033" (for lcid 1033), each first without
// installing. If the first answer is kFileNotFound and installing is allowed, the same qualifier
// is asked again with installation and the plain one is not tried. If it is kUnknownComponent, the
// plain qualifier gets its own two steps. A null provide counts as an unknown component, so
// callers need not check the entry point.
UINT provideQualifiedComponent(MsiProvideQualifiedComponent provide, const QString& component, DWORD lcid,
                               QString& path, bool allowInstall)
{
    if (!provide)
        return kUnknownComponent;
    const auto ask = [&](const QString& qualifier, int mode) {
        wchar_t buffer[kMaxPath] = {};
        DWORD capacity = kMaxPath;
        const UINT answer = provide(wide(component).c_str(), wide(qualifier).c_str(), DWORD(mode), buffer, &capacity);
        // Each question overwrites path, so it belongs to the last answer, the one that is
        // returned.
        path = QString::fromWCharArray(buffer);
        return answer;
    };
    const QString withSystem = QStringLiteral("%1\\NT").arg(lcid);
    UINT answer = ask(withSystem, kInstallModeExisting);
    if (answer == kFileNotFound || answer == kUnknownComponent) {
        if (allowInstall && answer == kFileNotFound) {
            answer = ask(withSystem, kInstallModeDefault);
        } else {
            answer = ask(QString::number(lcid), kInstallModeExisting);
            if (allowInstall && answer == kFileNotFound)
                answer = ask(QString::number(lcid), kInstallModeDefault);
        }
    }
    return answer;
}

} // namespace

// The value names of the key are module names and their data the mail client's name. The output is
// written only on a match, and callers that need just the yes or no pass null.
bool findMsMapiApp(QString* clientName)
{
    const auto apps = RegOpenKeySettings(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps"));
    if (!apps)
        return false;
    for (const QString& module : apps->childKeys()) {
        // A name this long ends the whole search as not found; it is not merely skipped.
        if (module.size() >= 256)
            return false;
        // GetModuleHandleW finds only modules already loaded in this process and loads nothing
        // itself.
        if (GetModuleHandleW(wide(module).c_str()) != nullptr) {
            if (clientName)
                *clientName = apps->value(module).toString().left(kMaxPath - 1);
            return true;
        }
    }
    return false;
}

std::unique_ptr<QSettings> openMailClientKey(const QString& root)
{
    const auto mail = RegOpenKeySettings(mailKeyPath(root));
    if (!mail)
        return nullptr;
    QString client;
    // A loaded program of MSMapiApps takes precedence over the key's default client. If its entry
    // names no client, the result is null and the default is not consulted.
    if (findMsMapiApp(&client)) {
        if (client.isEmpty())
            return nullptr;
    } else {
        client = keyDefault(*mail).left(kMaxPath - 1);
    }
    if (client.isEmpty())
        return nullptr;
    auto key = RegOpenKeySettings(mailKeyPath(root) + QLatin1Char('\\') + client);
    // The current user may choose a client that is registered only for the machine. The chosen
    // name is kept and its key is then looked up under HKEY_LOCAL_MACHINE; a key without values
    // counts as missing.
    if ((!key || key->allKeys().isEmpty()) && root == QLatin1String("HKEY_CURRENT_USER"))
        key = RegOpenKeySettings(mailKeyPath(QStringLiteral("HKEY_LOCAL_MACHINE")) + QLatin1Char('\\') + client);
    if (!key || key->allKeys().isEmpty())
        return nullptr;
    return key;
}

bool provideComponentPath(const QString& component, const QStringList& lcids, QString& path, bool allowInstall)
{
    path.clear();
    // The installer library is held only for this call; path is a copy of the answer and outlives
    // it.
    HMODULE msi = LoadLibraryW(L"MSI.DLL");
    if (!msi)
        return false;
    auto provide = reinterpret_cast<MsiProvideQualifiedComponent>(GetProcAddress(msi, "MsiProvideQualifiedComponentW"));
    bool found = false;
    if (lcids.isEmpty()) {
        // No language identifiers of its own on this platform: English (1033) stands for them.
        found = provideQualifiedComponent(provide, component, 1033, path, allowInstall) != kUnknownComponent;
    } else {
        // The first entry of lcids is a key path below Software, the others are value names in it,
        // so the loop starts at 1 and a list of one entry finds nothing.
        const auto policy = RegOpenKeySettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Policy\\") + lcids.first());
        const auto plain = RegOpenKeySettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + lcids.first());
        for (int i = 1; i < lcids.size() && !found; ++i) {
            bool ok = false;
            DWORD lcid = policy ? DWORD(policy->value(lcids.at(i)).toUInt(&ok)) : 0;
            // The policy value wins; the plain key is read only when the policy key is missing or
            // its value is no number. If neither gives a number, the entry is skipped without
            // asking the installer.
            if (!ok && plain)
                lcid = DWORD(plain->value(lcids.at(i)).toUInt(&ok));
            if (ok)
                found = provideQualifiedComponent(provide, component, lcid, path, allowInstall) != kUnknownComponent;
        }
    }
    FreeLibrary(msi);
    return found;
}

QString readMailClientDllPath(const QString& root, bool& supportUtf8)
{
    // Reset first, so that a root without a mail client cannot leave a value from an earlier call.
    supportUtf8 = false;
    const auto key = openMailClientKey(root);
    if (!key)
        return QString();
    supportUtf8 = dwordValue(*key, QStringLiteral("SupportUTF8"), 0) != 0;
    // A missing value counts as 1, installation allowed. The setting could only forbid it where
    // isTerminalServer() answers true.
    const bool installOnTerminalServer = dwordValue(*key, QStringLiteral("MSIInstallOnWTS"), 1) != 0;
    // Each value is read only when the one before it was there.
    QString path;
    bool provided = false;
    if (key->contains(QStringLiteral("MSIApplicationLCID")) && key->contains(QStringLiteral("MSIOfficeLCID")) && key->contains(QStringLiteral("MSIComponentID"))) {
        const QStringList application = key->value(QStringLiteral("MSIApplicationLCID")).toStringList();
        const QStringList office = key->value(QStringLiteral("MSIOfficeLCID")).toStringList();
        const QString component = key->value(QStringLiteral("MSIComponentID")).toString().left(39);
        const bool allowInstall = installOnTerminalServer || !isTerminalServer();
        // The evaluation stops at the first list that yields a component: application languages,
        // then office languages, then English. provideComponentPath clears path at its start, so a
        // failed attempt leaves nothing for the next one.
        provided = (!application.isEmpty() && provideComponentPath(component, application, path, allowInstall)) || (!office.isEmpty() && provideComponentPath(component, office, path, allowInstall)) || provideComponentPath(component, QStringList(), path, allowInstall);
    }
    // DLLPath is the fallback when the installer provided nothing. Expansion can lengthen it, so
    // the limit is checked again afterwards, and a path of 260 characters or more is dropped, not
    // cut, since a cut path would name another file.
    if (!provided) {
        path = key->value(QStringLiteral("DLLPath")).toString().left(kMaxPath - 1);
        if (path.contains(QLatin1Char('%'))) {
            path = expandEnvironment(path);
            if (path.isEmpty() || path.size() >= kMaxPath)
                path.clear();
        }
    }
    return path;
}

namespace {

// 8-bit copies that own their texts; a text that the code page cannot hold
// makes the conversion fail, so no mail goes out with '?' in place of letters.
class AnsiMessage
{
public:
    // Stops at the first text that cannot be converted and returns false; message() is complete
    // only after true. The records point into this object, so it must outlive the call that uses
    // them.
    bool convert(const MapiMessageW& source, bool utf8)
    {
        m_message = MapiMessage{};
        // Both arrays get their full size here, before pointers into them are taken, and do not
        // grow later. A null source array gives no records even if its count is not 0.
        m_recipients.assign(source.lpRecips ? source.nRecipCount : 0, MapiRecipDesc{});
        m_files.assign(source.lpFiles ? source.nFileCount : 0, MapiFileDesc{});
        // Only subject and body may be UTF-8; the remaining texts, names and paths included, are
        // always converted to the code page.
        bool ok = text(source.lpszSubject, utf8, m_message.lpszSubject) && text(source.lpszNoteText, utf8, m_message.lpszNoteText) && text(source.lpszMessageType, false, m_message.lpszMessageType) && text(source.lpszDateReceived, false, m_message.lpszDateReceived) && text(source.lpszConversationID, false, m_message.lpszConversationID);
        if (ok && source.lpOriginator) {
            m_originator = MapiRecipDesc{};
            ok = recipient(*source.lpOriginator, m_originator);
            m_message.lpOriginator = &m_originator;
        }
        for (size_t i = 0; ok && i < m_recipients.size(); ++i)
            ok = recipient(source.lpRecips[i], m_recipients[i]);
        for (size_t i = 0; ok && i < m_files.size(); ++i) {
            const MapiFileDescW& f = source.lpFiles[i];
            MapiFileDesc& out = m_files[i];
            out.ulReserved = f.ulReserved;
            out.flFlags = f.flFlags;
            out.nPosition = f.nPosition;
            // The file type record is passed on by pointer, not converted, so the source message
            // must stay alive as well.
            out.lpFileType = f.lpFileType;
            ok = text(f.lpszPathName, false, out.lpszPathName) && text(f.lpszFileName, false, out.lpszFileName);
        }
        if (!ok)
            return false;
        // Tells the receiver that subject and body are UTF-8; otherwise the caller's value is
        // kept.
        m_message.ulReserved = utf8 ? MAPI_CODEPAGE_UTF8 : source.ulReserved;
        m_message.flFlags = source.flFlags;
        m_message.nRecipCount = ULONG(m_recipients.size());
        m_message.lpRecips = m_recipients.empty() ? nullptr : m_recipients.data();
        m_message.nFileCount = ULONG(m_files.size());
        m_message.lpFiles = m_files.empty() ? nullptr : m_files.data();
        return true;
    }

    MapiMessage* message() { return &m_message; }

private:
    bool recipient(const MapiRecipDescW& source, MapiRecipDesc& out)
    {
        out.ulReserved = source.ulReserved;
        out.ulRecipClass = source.ulRecipClass;
        out.ulEIDSize = source.ulEIDSize;
        // An entry identifier is binary data, so it is copied by its size and not up to the first
        // null byte.
        if (source.ulEIDSize && source.lpEntryID) {
            m_texts.emplace_back(static_cast<const char*>(source.lpEntryID), int(source.ulEIDSize));
            out.lpEntryID = m_texts.back().data();
        }
        return text(source.lpszName, false, out.lpszName) && text(source.lpszAddress, false, out.lpszAddress);
    }

    bool text(LPCWSTR source, bool utf8, LPSTR& out)
    {
        // A null source stays null in the record, while an empty text becomes an empty string;
        // both succeed.
        out = nullptr;
        if (!source)
            return true;
        const QString unicode = QString::fromWCharArray(source);
        if (utf8) {
            m_texts.push_back(unicode.toUtf8());
        } else {
            QTextCodec* codec = QTextCodec::codecForName("windows-1252");
            // The state counts the characters that windows-1252 lacks. "é" has a code there and
            // passes; a Cyrillic letter does not and makes the conversion fail.
            QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
            m_texts.push_back(codec->fromUnicode(unicode.constData(), unicode.size(), &state));
            if (state.invalidChars > 0)
                return false;
        }
        out = m_texts.back().data();
        return true;
    }

    MapiMessage m_message{};
    MapiRecipDesc m_originator{};
    std::vector<MapiRecipDesc> m_recipients;
    std::vector<MapiFileDesc> m_files;
    std::list<QByteArray> m_texts; // stable addresses
};

} // namespace

// The caller frees the returned library with FreeLibrary.
HMODULE loadPrivateMapi(bool& supportUtf8)
{
    supportUtf8 = false;
    // The second lookup resets the flag, so supportUtf8 belongs to the root that was asked last,
    // the one that gave the path if any did.
    QString path = readMailClientDllPath(QStringLiteral("HKEY_CURRENT_USER"), supportUtf8);
    if (path.isEmpty())
        path = readMailClientDllPath(QStringLiteral("HKEY_LOCAL_MACHINE"), supportUtf8);
    if (path.isEmpty())
        path = QStringLiteral("mapi32x.dll");
    // The stub is no private library.
    if (path.compare(QLatin1String("mapi32.dll"), Qt::CaseInsensitive) == 0)
        return nullptr;
    if (path.compare(QLatin1String("mapi32x.dll"), Qt::CaseInsensitive) == 0) {
        // The stub's own copy in the system folder, where MAPI is installed at all.
        if (!mapiServiceFileFound() && !findMsMapiApp(nullptr))
            return nullptr;
        const QString folder = systemFolder();
        // The 12 characters are those of "\mapi32x.dll". A folder of 247 characters still fits
        // (259), one of 248 does not (260).
        if (folder.isEmpty() || folder.size() + 12 >= kMaxPath)
            return nullptr;
        // This platform's loader takes the library by its name, from its own folders only.
        return LoadLibraryW(L"mapi32x.dll");
    }
    // The loader takes bare library names only: a registry value cannot make
    // the helper load code from another folder.
    return LoadLibraryW(wide(path).c_str());
}

ULONG mapiSendMail(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags, ULONG reserved)
{
    // This value stands unless an entry point is really called, also when the 8-bit conversion
    // fails.
    ULONG result = MAPI_E_FAILURE;
    HMODULE stub = LoadLibraryW(kStubLibrary);
    if (!stub)
        return result;
    if (auto sendW = reinterpret_cast<LPMAPISENDMAILW>(GetProcAddress(stub, "MAPISendMailW"))) {
        result = sendW(session, uiParam, message, flags, reserved);
    } else {
        bool supportUtf8 = false;
        bool called = false;
        if (HMODULE own = loadPrivateMapi(supportUtf8)) {
            if (auto ownW = reinterpret_cast<LPMAPISENDMAILW>(GetProcAddress(own, "MAPISendMailW"))) {
                result = ownW(session, uiParam, message, flags, reserved);
                // Set whatever the result was: once the client's library has answered, an error or
                // a cancelled dialog must not lead to a second attempt through the 8-bit entry.
                called = true;
            }
            FreeLibrary(own);
        }
        // MAPI_FORCE_UNICODE rules out the 8-bit way, and a null message has nothing to convert.
        // The private library is already released here; only its UTF-8 flag is still used.
        if (!called && !(flags & MAPI_FORCE_UNICODE) && message) {
            AnsiMessage ansi;
            auto send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(stub, "MAPISendMail"));
            if (send && ansi.convert(*message, supportUtf8))
                result = send(session, uiParam, ansi.message(), flags, reserved);
        }
    }
    // Released last, because both sendW and send point into the stub.
    FreeLibrary(stub);
    return result;
}
