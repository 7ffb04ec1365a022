#include "mapisendmail.h"

#include <platform/registry.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>

#include <list>
#include <vector>

namespace {

constexpr wchar_t kStubLibrary[] = L"mapi32.dll";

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
    while ((match = reference.match(out, from)).hasMatch()) {
        const QString name = match.captured(1);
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

QString readMailClientDllPath(const QString& root, bool& supportUtf8)
{
    supportUtf8 = false;
    const QString mailKey = root + QStringLiteral("\\Software\\Clients\\Mail");
    const auto mail = RegOpenKeySettings(mailKey);
    if (!mail)
        return QString();
    const QString client = mail->value(QStringLiteral("Default")).toString();
    if (client.isEmpty())
        return QString();
    auto key = RegOpenKeySettings(mailKey + QLatin1Char('\\') + client);
    if ((!key || key->childKeys().isEmpty()) && root == QLatin1String("HKEY_CURRENT_USER"))
        key = RegOpenKeySettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\") + client);
    if (!key)
        return QString();
    supportUtf8 = key->value(QStringLiteral("SupportUTF8")).toInt() != 0;
    QString path = key->value(QStringLiteral("DLLPath")).toString();
    if (path.contains(QLatin1Char('%')))
        path = expandEnvironment(path);
    if (path.size() >= 260)
        return QString();
    return path;
}

// 8-bit copies that own their texts; a text that the code page cannot hold
// makes the conversion fail, so no mail goes out with '?' in place of letters.
class AnsiMessage
{
public:
    bool convert(const MapiMessageW& source, bool utf8)
    {
        m_message = MapiMessage{};
        m_recipients.assign(source.lpRecips ? source.nRecipCount : 0, MapiRecipDesc{});
        m_files.assign(source.lpFiles ? source.nFileCount : 0, MapiFileDesc{});
        bool ok = text(source.lpszSubject, utf8, m_message.lpszSubject)
                  && text(source.lpszNoteText, utf8, m_message.lpszNoteText)
                  && text(source.lpszMessageType, false, m_message.lpszMessageType)
                  && text(source.lpszDateReceived, false, m_message.lpszDateReceived)
                  && text(source.lpszConversationID, false, m_message.lpszConversationID);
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
            out.lpFileType = f.lpFileType;
            ok = text(f.lpszPathName, false, out.lpszPathName) && text(f.lpszFileName, false, out.lpszFileName);
        }
        if (!ok)
            return false;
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
        if (source.ulEIDSize && source.lpEntryID) {
            m_texts.emplace_back(static_cast<const char*>(source.lpEntryID), int(source.ulEIDSize));
            out.lpEntryID = m_texts.back().data();
        }
        return text(source.lpszName, false, out.lpszName) && text(source.lpszAddress, false, out.lpszAddress);
    }

    bool text(LPCWSTR source, bool utf8, LPSTR& out)
    {
        out = nullptr;
        if (!source)
            return true;
        const QString unicode = QString::fromWCharArray(source);
        if (utf8) {
            m_texts.push_back(unicode.toUtf8());
        } else {
            QTextCodec* codec = QTextCodec::codecForName("windows-1252");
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

HMODULE loadPrivateMapi(bool& supportUtf8)
{
    supportUtf8 = false;
    QString path = readMailClientDllPath(QStringLiteral("HKEY_CURRENT_USER"), supportUtf8);
    if (path.isEmpty())
        path = readMailClientDllPath(QStringLiteral("HKEY_LOCAL_MACHINE"), supportUtf8);
    // The stub is no private library; a client without a library of its own
    // has none here either.
    if (path.isEmpty() || path.compare(QLatin1String("mapi32.dll"), Qt::CaseInsensitive) == 0
        || path.compare(QLatin1String("mapi32x.dll"), Qt::CaseInsensitive) == 0)
        return nullptr;
    // The loader takes bare library names only: a registry value cannot make
    // the helper load code from another folder.
    return LoadLibraryW(wide(path).c_str());
}

ULONG mapiSendMail(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags, ULONG reserved)
{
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
                called = true;
            }
            FreeLibrary(own);
        }
        if (!called && !(flags & MAPI_FORCE_UNICODE) && message) {
            AnsiMessage ansi;
            auto send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(stub, "MAPISendMail"));
            if (send && ansi.convert(*message, supportUtf8))
                result = send(session, uiParam, ansi.message(), flags, reserved);
        }
    }
    FreeLibrary(stub);
    return result;
}
