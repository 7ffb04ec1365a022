/*
 * Connects DDEML to the program's objects. DDECore registers ddeProc as the callback; ddeProc
 * wraps the arguments in a DDEEvent, finds the topic object by name and passes connects, requests,
 * executes and pokes to it. Completions go to DDETransaction::complete and disconnects to the
 * DDEConversation, both found through the user handle stored with DDEML. The single core instance,
 * the topic table and the counts of served names are shared state without locks. Service names and
 * string handles need the core's instance identifier, so the core must be made first.
 */
#include <dde/ddecore.h>
#include <dde/ddeconversation.h>

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QHash>
#include <QVarLengthArray>

#include <cstring>

DDECore* DDECore::s_instance = nullptr;

namespace {

// Built on first use, so a topic object can enter it at any point of the program's start. The
// table does not own the topics; they add and remove themselves.
QHash<s3String, DDETopicServer*>& topicTable()
{
    static QHash<s3String, DDETopicServer*> table;
    return table;
}

// Eight is the least number of digits, not a limit: 255 gives 0x000000ff, and an address above 32
// bits shows more digits.
s3String hex8(quint64 value) { return s3String(QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'))); }

s3String trueFalse(bool value) { return s3String(value ? "true" : "false"); }

// The units of a text in DDE data: up to the first NUL, when only NULs follow
// it (the terminator, and any padding of the data); false for a NUL inside.
template <typename Unit>
bool wholeText(const Unit* units, DWORD count, DWORD* length)
{
    // For the units A, B, 0, 0 the length is 2 and the text is whole. For A, 0, B, 0 the length is
    // 1 and the answer is false. Without a NUL the length is the full count, so data lacking a
    // terminator is accepted and never read past its end.
    DWORD n = 0;
    while (n < count && units[n] != 0)
        ++n;
    *length = n;
    for (DWORD i = n; i < count; ++i) {
        if (units[i] != 0)
            return false;
    }
    return true;
}

// Reads the text of a text-format data handle; false for a text with a NUL inside.
bool readText(HDDEDATA handle, UINT format, s3String* text)
{
    // Cleared first, so every early or failed way out leaves an empty text. A missing handle or a
    // format other than text counts as whole, since there is no text that could be cut.
    text->clear();
    if (handle == 0 || (format != CF_UNICODETEXT && format != CF_TEXT))
        return true;
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(handle, &size);
    bool whole = true;
    if (bytes && size > 0) {
        DWORD length = 0;
        if (format == CF_UNICODETEXT) {
            const auto* units = reinterpret_cast<const char16_t*>(bytes);
            // The size is in bytes and is halved to UTF-16 units; an odd last byte is ignored, so
            // 7 bytes are read as 3 units.
            whole = wholeText(units, size / 2, &length);
            if (whole)
                *text = s3String(QString::fromUtf16(units, int(length)));
        } else {
            const auto* chars = reinterpret_cast<const char*>(bytes);
            whole = wholeText(chars, size, &length);
            if (whole)
                *text = s3String(QString::fromLocal8Bit(chars, int(length)));
        }
    }
    // The text has been copied by now. The pointer from DdeAccessData must not be used after this
    // call, which has to match each successful access.
    if (bytes)
        DdeUnaccessData(handle);
    return whole;
}

// Execute and poke texts are taken whole or not at all: a reader that stopped
// at a NUL inside would act on another text than the one sent. Always traced.
bool refusesCutText(const DDEEvent& event, const s3String& topic)
{
    // Execute events are checked as Unicode text in all cases, because their constructor sets that
    // format. A poke in a format other than text passes here and reaches the topic as it is.
    if (event.textIsWhole())
        return false;
    glob::traceLine(s3String("DDECore::ddeProc() refused data with a NUL inside: topic '%1'").arg(topic));
    return true;
}

// The conversation context an opener sent with XTYP_CONNECT.
UINT connectFlags(ULONG_PTR data1)
{
    // Takes the callback's raw argument, because DDEEvent keeps only 32 bits of it and would cut a
    // 64-bit pointer. An opener that sent no context counts as having no flags.
    const auto* context = reinterpret_cast<const CONVCONTEXT*>(data1);
    return context != nullptr ? context->wFlags : 0;
}

} // namespace

s3String ddeAddress(const void* object) { return hex8(quint64(reinterpret_cast<quintptr>(object))); }

DDECore::DDECore()
{
    ASSERT(1111, s_instance == nullptr, "s_instance == nullptr");
    // Set before the library is initialised, so that a callback arriving during that call already
    // finds the object.
    s_instance = this;
    DWORD id = 0;
    // On failure the identifier stays 0, and the code that opens conversations or lists servers
    // returns early on that value.
    if (DdeInitializeW(&id, &DDECore::ddeProc, 0, 0) == DMLERR_NO_ERROR)
        m_idInst = id;
}

DDECore::~DDECore()
{
    // The instance pointer is still set here, so callbacks raised while DDEML shuts down can still
    // be handled.
    if (m_idInst != 0)
        DdeUninitialize(m_idInst);
    if (s_instance == this)
        s_instance = nullptr;
}

bool DDECore::servesName(const s3String& name) const
{
    return !name.isEmpty() && m_servedNames.contains(name.toCaseFolded());
}

DDECore* DDECore::instance()
{
    ASSERT(1111, s_instance != nullptr, "s_instance != nullptr");
    return s_instance;
}

// Registers or withdraws a name with DDEML and keeps the count that servesName() relies on. The
// handle must still be valid, because the name's text is read back from it.
bool DDECore::nameService(HSZ name, bool doRegister)
{
    if (name == 0)
        return false;
    const UINT command = doRegister ? DNS_REGISTER | (m_winvyxClient ? DNS_WINVYXSERVICE : 0) : DNS_UNREGISTER;
    const bool ok = DdeNameService(m_idInst, name, 0, command) != 0;
    const QString key = stringFromHandle(name).toCaseFolded();
    // Registering the same name twice gives a count of 2; the first withdrawal leaves 1 and the
    // name still served, the second removes it. A withdrawal lowers the count even if DDEML
    // refuses it, while a registration counts only when it succeeds.
    if (ok && doRegister)
        ++m_servedNames[key];
    else if (!doRegister && m_servedNames.contains(key) && --m_servedNames[key] <= 0)
        m_servedNames.remove(key);
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDECore::nameService") + s3String("(%1, %2) = %3, err=%4")
                                                               .arg(stringFromHandle(name), trueFalse(doRegister), trueFalse(ok))
                                                               .arg(lastError()));
    return ok;
}

HSZ DDECore::createStringHandle(const s3String& text)
{
    // DDEML reads the string up to its first NUL, which is why conversations and transactions turn
    // away names with one inside. The caller must release the handle with freeStringHandle().
    const std::wstring wide = text.toStdWString();
    return DdeCreateStringHandleW(m_idInst, wide.c_str(), CP_WINUNICODE);
}

HSZ DDECore::createStringHandleAnsi(const QByteArray& bytes)
{
    return DdeCreateStringHandleA(m_idInst, bytes.constData(), CP_WINANSI);
}

// Accepts 0 and does nothing, so destructors can pass handles that were never made.
bool DDECore::freeStringHandle(HSZ handle) { return handle != 0 && DdeFreeStringHandle(m_idInst, handle) != 0; }

s3String DDECore::stringFromHandle(HSZ handle) const
{
    if (handle == 0 || m_idInst == 0)
        return s3String();
    // The first call only asks for the length, which leaves out the terminator. A name of 5
    // characters therefore needs a buffer of 6, and the second call is told that full size.
    const DWORD length = DdeQueryStringW(m_idInst, handle, nullptr, 0, CP_WINUNICODE);
    if (length == 0)
        return s3String();
    QVarLengthArray<wchar_t, 256> buffer(int(length) + 1);
    if (DdeQueryStringW(m_idInst, handle, buffer.data(), length + 1, CP_WINUNICODE) == 0)
        return s3String();
    return s3String::fromWCharArray(buffer.constData());
}

// In DDEML reading the error also resets it, so a second read does not see the same error again.
quint32 DDECore::lastError() const { return DdeGetLastError(m_idInst); }

void DDECore::reportError(int kind, quint32 ddeError)
{
    const char* text = nullptr;
    switch (kind) {
    case NullConnection: text = "Null connection, unable to start Transaction"; break;
    case UnknownAdvise: text = "Advise for unknown transaction received"; break;
    case UnknownTransaction: text = "Callback for unknown transaction received"; break;
    case NoConversation: text = "Unable to create DDE conversation (%1)"; break;
    case NoTransaction: text = "Unable to create DDE transaction (%1)"; break;
    default: text = "Unknown DDE error (%1)"; break;
    }
    s3String line(text);
    // Only messages with a placeholder take an error number. A ddeError of 0 means that the
    // pending error is read here, and thereby used up.
    if (line.contains(QLatin1String("%1")))
        line = line.arg(ddeError != 0 ? ddeError : lastError());
    glob::traceLine(line);
}

void DDECore::checkLastError()
{
    if (!glob::testFlag(ddeTraceFlag))
        return;
    // The value is passed on to reportError, as a second read would find the error already reset.
    // With tracing off it is not read at all and stays pending.
    const quint32 error = lastError();
    if (error != 0 && error != DMLERR_NOTPROCESSED)
        reportError(Unknown, error);
}

// DDEML's entry into the program. The result starts as 0, which stands for no data, a refused
// connect or a transaction not processed, so each case that finds no topic object can simply leave
// it.
HDDEDATA DDECore::ddeProc(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                          ULONG_PTR data1, ULONG_PTR data2)
{
    DDECore* core = s_instance;
    if (!core)
        return 0;
    const DDEEvent event(quint32(data1), quint32(data2), hsz1, hsz2, data, conversation, type, format);
    // Looked up for each callback type, though not every type names a topic; the object is
    // therefore null for those, and each case that uses it tests it first.
    const s3String topic = core->stringFromHandle(hsz1);
    DDETopicServer* topicObject = DDETopicServer::find(topic);
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("DDECore::ddeProc") + s3String("(type=%1, sz1=%2) --> ddeTopicServer=%3").arg(hex8(type), topic, ddeAddress(topicObject)));
    HDDEDATA result = 0;
    switch (type) {
    case XTYP_CONNECT:
        if (topicObject != nullptr && core->m_winvyxClient && (connectFlags(data1) & CCF_ONSERVERSBEHALF)) {
            // Always traced: a refused conversation is worth knowing about.
            glob::traceLine(s3String("DDECore::ddeProc() refused a conversation opened on a server's behalf: topic '%1'").arg(topic));
            topicObject = nullptr;
        }
        // Only the topic decides here; the service name that the opener asked for is not compared.
        result = topicObject != nullptr ? TRUE : FALSE;
        break;
    case XTYP_CONNECT_CONFIRM:
        if (topicObject)
            topicObject->connectConfirm(DDEConnectDservEvt(event));
        break;
    case XTYP_REQUEST:
        if (topicObject)
            result = topicObject->request(DDERequestDservEvt(event));
        break;
    case XTYP_EXECUTE:
        // The check comes before the topic sees the command, and a refusal leaves the result 0,
        // which tells the sender that nothing was processed.
        if (topicObject && refusesCutText(DDEExecuteDservEvt(event), topic))
            break;
        if (topicObject)
            result = topicObject->execute(DDEExecuteDservEvt(event));
        break;
    case XTYP_POKE:
        if (topicObject && refusesCutText(DDEPokeDservEvt(event), topic))
            break;
        if (topicObject)
            result = topicObject->poke(DDEPokeDservEvt(event));
        break;
    case XTYP_XACT_COMPLETE: {
        CONVINFO info{};
        info.cb = 96;
        // For a completion data1 holds the transaction's number, and the query returns the user
        // handle that DDETransaction::start stored under it.
        if (DdeQueryConvInfo(conversation, quint32(data1), &info) == 0)
            break;
        auto* transaction = reinterpret_cast<DDETransaction*>(info.hUser);
        // The address may belong to a transaction deleted meanwhile. complete() checks it against
        // the live table before following it, and a false answer is reported as an unknown
        // transaction.
        if (!transaction || !DDETransaction::complete(transaction, DDECompleteDcliEvt(event), &result))
            core->reportError(UnknownTransaction);
        break;
    }
    case XTYP_ERROR:
        // Always traced: the stand-in ends the conversation right after.
        if ((data1 & 0xFFFF) == DMLERR_LOW_MEMORY)
            glob::traceLine(s3String("DDECore::ddeProc() conversation %1 ended: its peer sent on past %2 bytes queued")
                                .arg(hex8(conversation))
                                .arg(DdeMaxQueuedBytes));
        break;
    case XTYP_DISCONNECT: {
        CONVINFO info{};
        info.cb = 96;
        // QID_SYNC asks for the conversation's own user handle, which the DDEConversation
        // constructor set. It is 0 where no such object set one, and then nobody needs telling.
        if (DdeQueryConvInfo(conversation, QID_SYNC, &info) != 0 && info.hUser != 0)
            result = reinterpret_cast<DDEConversation*>(info.hUser)->disconnected();
        break;
    }
    default:
        break;
    }
    // Read again rather than taken from the local pointer, because a handler may have destroyed
    // the core during the callback.
    if (s_instance)
        s_instance->checkLastError();
    return result;
}

DDEServerName::DDEServerName(const s3String& name)
{
    DDECore* core = DDECore::instance();
    m_handle = core->createStringHandle(name);
    core->nameService(m_handle, true);
}

DDEServerName::~DDEServerName()
{
    // Once the core is gone there is no instance left to withdraw the name from.
    if (!DDECore::exists())
        return;
    // The name must be withdrawn before its handle is freed, since nameService() reads the text
    // from the handle.
    DDECore::instance()->nameService(m_handle, false);
    DDECore::instance()->freeStringHandle(m_handle);
}

s3String DDEEvent::data() const
{
    s3String text;
    readText(m_dataHandle, m_format, &text);
    return text;
}

bool DDEEvent::textIsWhole() const
{
    s3String text;
    return readText(m_dataHandle, m_format, &text);
}

quint32 DDEEvent::dataAsDword(quint32 fallback) const
{
    if (m_dataHandle == 0)
        return fallback;
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(m_dataHandle, &size);
    quint32 value = fallback;
    // Data of fewer than 4 bytes gives the fallback. The bytes are copied rather than read through
    // a cast pointer, as they need not be aligned; they are taken in the machine's own byte order.
    if (bytes && size >= 4)
        std::memcpy(&value, bytes, 4);
    if (bytes)
        DdeUnaccessData(m_dataHandle);
    return value;
}

// With no buffer given, DdeGetData copies nothing and returns the size.
quint32 DDEEvent::dataSize() const { return m_dataHandle != 0 ? DdeGetData(m_dataHandle, nullptr, 0, 0) : 0; }

s3String DDEEvent::itemName() const { return DDECore::instance()->stringFromHandle(itemHandle()); }

HDDEDATA DDEEvent::createReply(const s3String& text) const
{
    // An empty text gives no data handle, so the asking program cannot tell an empty answer from a
    // refused request.
    if (text.isEmpty())
        return 0;
    if (m_format == CF_UNICODETEXT) {
        // Two bytes per unit and a two-byte terminator: "ab" becomes 4 + 2 = 6 bytes. The text
        // format below uses the local 8-bit encoding with a single NUL, and other formats get no
        // reply.
        QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        bytes.append(2, '\0');
        return createDataHandle(bytes);
    }
    if (m_format == CF_TEXT) {
        QByteArray bytes = text.toLocal8Bit();
        bytes.append('\0');
        return createDataHandle(bytes);
    }
    return 0;
}

HDDEDATA DDEEvent::createDataHandle(const QByteArray& bytes) const
{
    if (bytes.isEmpty())
        return 0;
    // The reply carries the event's own item and format, so it matches the request being answered.
    // It is made without HDATA_APPOWNED, so DDEML takes it over once the callback returns it.
    return DdeCreateDataHandle(DDECore::instance()->idInst(), reinterpret_cast<const BYTE*>(bytes.constData()),
                               DWORD(bytes.size()), 0, itemHandle(), m_format, 0);
}

s3String DDERequestDservEvt::item() const { return itemHandle() ? itemName() : s3String(); }

s3String DDEPokeDservEvt::item() const { return itemHandle() ? itemName() : s3String(); }

s3String DDEConnectDservEvt::topic() const
{
    return topicHandle() ? DDECore::instance()->stringFromHandle(topicHandle()) : s3String();
}

// For a connect the second string handle holds the service; for requests and pokes the same field
// holds the item.
s3String DDEConnectDservEvt::service() const
{
    return serviceHandle() ? DDECore::instance()->stringFromHandle(serviceHandle()) : s3String();
}

DDETopicServer::DDETopicServer(const s3String& name) : m_name(name.toUpper())
{
    // The table holds one object for each upper-cased name, so live topics need distinct names
    // even without regard to case. A topic without a name is never entered and cannot be found.
    if (!m_name.isEmpty())
        topicTable().insert(m_name, this);
}

DDETopicServer::~DDETopicServer()
{
    if (!m_name.isEmpty())
        topicTable().remove(m_name);
}

void DDETopicServer::connectConfirm(const DDEConnectDservEvt&) {}

// The default handlers refuse: 0 means no data for a request, and the ones below answer that the
// transaction was not processed. A topic overrides just what it supports.
HDDEDATA DDETopicServer::request(const DDERequestDservEvt&) { return 0; }

DWORD DDETopicServer::execute(const DDEExecuteDservEvt&) { return DDE_FNOTPROCESSED; }

DWORD DDETopicServer::poke(const DDEPokeDservEvt&) { return DDE_FNOTPROCESSED; }

DDETopicServer* DDETopicServer::find(const s3String& name)
{
    if (topicTable().isEmpty())
        return nullptr;
    // Upper-cased like the stored names, so "Status" and "STATUS" find the same topic. An unknown
    // name gives null.
    return topicTable().value(s3String(name.toUpper()));
}
