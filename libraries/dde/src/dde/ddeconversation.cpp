/*
 * Runs the client side of DDE: it opens conversations with other programs, sends them requests,
 * commands and pokes, and passes the answers to callback objects. Request, execute and poke
 * transactions start asynchronously in their constructors, join their conversation's pending list
 * and leave their address with DDEML as a user handle. The completion returns through
 * DDECore::ddeProc to DDETransaction::complete, which checks that address against the table of
 * live transactions before using it. Conversation and transaction may die in either order, so each
 * destructor cuts the link to the other. A DDECore must exist before these objects are made.
 */
#include <dde/ddeconversation.h>

#include <core/s3commandtext.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

s3String trueFalse(bool value) { return s3String(value ? "true" : "false"); }

bool holdsNul(const s3String& text) { return text.contains(QChar(0)); }

// The context a conversation for the server is opened with: it says so.
CONVCONTEXT contextFor(DDEOpenedFor openedFor, int codePage)
{
    CONVCONTEXT context{};
    context.cb = 36;
    context.iCodePage = codePage;
    context.wFlags = openedFor == DDEOpenedFor::Server ? CCF_ONSERVERSBEHALF : 0;
    return context;
}

// Every live transaction with a number of its own, so that a completion can
// tell whether its transaction was deleted meanwhile, even when a new one took
// its address.
QHash<const DDETransaction*, quint64>& liveTransactions()
{
    static QHash<const DDETransaction*, quint64> table;
    return table;
}
// Incremented before use, so the first transaction gets 1 and 0 is left to mean "not in the
// table".
quint64 g_nextTransactionSerial = 0;

// The pause before each try of WaitForValidConversation, and the time all of
// them may take when a test set it (0: the pauses' own).
constexpr int pauseMs = 500;
int g_waitBudgetMs = 0;

} // namespace

// Tries the names as Unicode first and, if no partner answers, once more as ANSI. When both fail
// the object still exists with a zero conversation handle, so callers must test for a live handle
// before using it.
DDEConversation::DDEConversation(const s3String& service, const s3String& topic, DDEOpenedFor openedFor)
{
    DDECore* core = DDECore::instance();
    const DWORD instance = core->idInst();
    if (instance == 0)
        return;
    // createStringHandle passes a NUL-terminated string, so a name such as "AB", NUL, "C" would
    // connect to "AB". It is turned away before any handle is made.
    if (holdsNul(service) || holdsNul(topic)) {
        core->reportError(DDECore::NoConversation, DMLERR_INVALIDPARAMETER);
        return;
    }
    m_service = core->createStringHandle(service);
    m_topic = core->createStringHandle(topic);
    const CONVCONTEXT unicode = contextFor(openedFor, 0);
    m_conversation = DdeConnect(instance, m_service, m_topic, openedFor == DDEOpenedFor::Server ? &unicode : nullptr);
    if (m_conversation == 0) {
        // Reported before the second attempt, because the message reads DDEML's pending error,
        // which the next DDE calls may replace.
        core->reportError(DDECore::NoConversation);
        core->freeStringHandle(m_service);
        core->freeStringHandle(m_topic);
        // The string handles belong to the encoding they were made with, so both are freed and
        // made again from the local 8-bit text for the ANSI attempt.
        m_service = core->createStringHandleAnsi(service.toLocal8Bit());
        m_topic = core->createStringHandleAnsi(topic.toLocal8Bit());
        const CONVCONTEXT ansi = contextFor(openedFor, CP_WINANSI);
        m_conversation = DdeConnect(instance, m_service, m_topic, &ansi);
        if (m_conversation == 0)
            core->reportError(DDECore::NoConversation);
    }
    // ddeProc reads this address back when the partner disconnects, and calls disconnected() on
    // it.
    if (m_conversation != 0)
        DdeSetUserHandle(m_conversation, QID_SYNC, reinterpret_cast<DWORD_PTR>(this));
}

DDEConversation::~DDEConversation()
{
    // The list is emptied before the loop, so nothing that runs while transactions are deleted can
    // change the list being walked. Transactions without auto-delete stay with their owner, marked
    // done and without a conversation.
    const QVector<DDETransaction*> pending = std::exchange(m_pending, {});
    for (DDETransaction* transaction : pending) {
        // Must come before the disconnect below, since abandoning a transaction needs the
        // conversation handle. It also clears the transaction's pointer to this object, so its
        // destructor does not reach back here.
        transaction->letGo();
        if (transaction->autoDelete())
            delete transaction;
    }
    if (m_conversation != 0)
        DdeDisconnect(m_conversation);
    if (DDECore::exists()) {
        DDECore::instance()->freeStringHandle(m_service);
        DDECore::instance()->freeStringHandle(m_topic);
    }
}

// Gives an empty name after a disconnect, without a core, or when DDEML cannot describe the
// conversation.
s3String DDEConversation::partnerService() const
{
    if (m_conversation == 0 || !DDECore::exists())
        return s3String();
    CONVINFO info{};
    info.cb = sizeof(CONVINFO);
    if (DdeQueryConvInfo(m_conversation, QID_SYNC, &info) == 0)
        return s3String();
    return DDECore::instance()->stringFromHandle(info.hszSvcPartner);
}

DWORD DDEConversation::disconnected()
{
    // The partner has ended the conversation, so the handle is dropped and the destructor will not
    // disconnect it again. Pending transactions stay listed until they complete or are destroyed.
    m_conversation = 0;
    return DDE_FACK;
}

// Takes over the conversation passed in: it is either returned or deleted, so the caller must go
// on with the returned pointer only. The answer is null when no new conversation could be opened.
DDEConversation* GetValidConversation(DDEConversation* conversation, const s3String& service,
                                      const s3String& topic, DDEOpenedFor openedFor)
{
    DDEConversation* answer = nullptr;
    if (conversation && conversation->hasLiveHandle()) {
        answer = conversation;
    } else {
        delete conversation;
        auto* fresh = new DDEConversation(service, topic, openedFor);
        if (fresh->hasLiveHandle())
            answer = fresh;
        else
            delete fresh;
    }
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("GetValidConversation") + s3String("(prog='%1', topic='%2', kanal=%3)").arg(service, topic, ddeAddress(answer)));
    return answer;
}

// Zero or a negative value brings back the budget worked out from the number of tries.
void SetConversationWaitBudgetMs(int ms) { g_waitBudgetMs = std::max(0, ms); }

DDEConversation* WaitForValidConversation(int tries, DDEConversation* conversation, const s3String& service,
                                          const s3String& topic, DDEOpenedFor openedFor)
{
    // Each connect to a partner that takes the connection and never answers
    // waits on its own; without a budget 50 tries would hold the caller for
    // minutes instead of the 25 seconds the pauses stand for. One pause more
    // keeps the last tries when sleeps overrun on a busy machine.
    const qint64 budget = g_waitBudgetMs > 0 ? g_waitBudgetMs : qint64(std::max(tries, 0) + 1) * pauseMs;
    // For 50 tries the default is (50 + 1) * 500 = 25500 ms, against 25000 ms of pauses. The
    // deadline is tested only between tries, so a connect already under way can still run past it.
    const QDeadlineTimer deadline(budget);
    DDEConversation* answer = nullptr;
    for (int i = 0; i < tries && !answer; ++i) {
        // The first try runs whatever the budget, which ensures that the conversation passed in is
        // handed to GetValidConversation.
        if (i > 0 && deadline.hasExpired())
            break;
        QThread::msleep(pauseMs);
        // Only the first try may pass the old conversation on; that call returns or deletes it, so
        // later tries must start from null.
        answer = GetValidConversation(i == 0 ? conversation : nullptr, service, topic, openedFor);
    }
    // With no try made, nobody else has taken over the conversation, so it is deleted here to keep
    // the same ownership rule.
    if (tries <= 0)
        delete conversation;
    return answer;
}

// Appends one "service, topic" entry per server found, separated by tabs, and keeps what the list
// already held. True means that DDEML returned a server list, even if its entries were all skipped
// for lack of a name.
bool GetDdeServerList(const s3String& service, const s3String& topic, s3String& list, DDEOpenedFor openedFor)
{
    DDECore* core = DDECore::instance();
    const DWORD instance = core->idInst();
    if (instance == 0 || holdsNul(service) || holdsNul(topic))
        return false;
    const HSZ serviceHandle = core->createStringHandle(service);
    const HSZ topicHandle = core->createStringHandle(topic);
    const CONVCONTEXT context = contextFor(openedFor, 0);
    const HCONVLIST servers = DdeConnectList(instance, serviceHandle, topicHandle, 0,
                                             openedFor == DDEOpenedFor::Server ? &context : nullptr);
    bool ok = false;
    if (servers == 0) {
        // Reading the error also resets it in DDEML, so a search without result is not reported
        // later as the error of another call.
        core->lastError();
    } else {
        ok = true;
        for (HCONV conv = DdeQueryNextServer(servers, 0); conv != 0; conv = DdeQueryNextServer(servers, conv)) {
            CONVINFO info{};
            info.cb = 96;
            if (DdeQueryConvInfo(conv, QID_SYNC, &info) == 0)
                continue;
            const s3String partner = core->stringFromHandle(info.hszSvcPartner);
            const s3String partnerTopic = core->stringFromHandle(info.hszTopic);
            if (partner.isEmpty() || partnerTopic.isEmpty())
                continue;
            if (!list.isEmpty())
                list += QLatin1Char('\t');
            list += partner + s3String(", ") + partnerTopic;
        }
        DdeDisconnectList(servers);
    }
    core->freeStringHandle(serviceHandle);
    core->freeStringHandle(topicHandle);
    return ok;
}

// Enters the live table even without a conversation or with an unusable item; start() then
// refuses. An empty item is valid and leaves the item handle 0, as the execute transaction needs.
DDETransaction::DDETransaction(DDEConversation* conversation, const s3String& item, UINT format)
    : m_conversation(conversation), m_format(format), m_item(item), m_serial(++g_nextTransactionSerial)
{
    liveTransactions().insert(this, m_serial);
    if (!conversation)
        DDECore::instance()->reportError(DDECore::NullConnection);
    else if (!item.isEmpty() && item.size() <= maxItemLength && !holdsNul(item))
        m_itemHandle = DDECore::instance()->createStringHandle(item);
}

DDETransaction::~DDETransaction()
{
    liveTransactions().remove(this);
    // A done transaction may outlive its conversation and still hold the old pointer, so m_done
    // must be tested before m_conversation is followed.
    if (!m_done && m_conversation) {
        m_conversation->m_pending.removeOne(this);
        if (m_transactionId != 0 && DDECore::exists() && DDECore::instance()->idInst() != 0)
            DdeAbandonTransaction(DDECore::instance()->idInst(), m_conversation->handle(), m_transactionId);
    }
    if (DDECore::exists())
        DDECore::instance()->freeStringHandle(m_itemHandle);
}

// Called by the conversation's destructor. Afterwards start() refuses and a late completion is
// ignored, because both look at m_done.
void DDETransaction::letGo()
{
    if (m_transactionId != 0 && m_conversation && DDECore::exists() && DDECore::instance()->idInst() != 0)
        DdeAbandonTransaction(DDECore::instance()->idInst(), m_conversation->handle(), m_transactionId);
    m_done = true;
    m_conversation = nullptr;
}

// Counts the transaction objects that exist, including those already done or never started.
int DDETransaction::liveCount() { return liveTransactions().size(); }

bool DDETransaction::complete(DDETransaction* transaction, const DDECompleteDcliEvt& event, HDDEDATA* result)
{
    // The pointer comes from DDEML and may be stale, so it serves only as a table key here. It is
    // followed once a serial other than 0 proves the object alive.
    const quint64 serial = liveTransactions().value(transaction);
    if (serial == 0 || transaction->m_done)
        return false;
    // Done before its owner hears of it: the owner may delete it, or its
    // conversation, from inside the call.
    transaction->m_done = true;
    if (transaction->m_conversation)
        transaction->m_conversation->m_pending.removeOne(transaction);
    *result = HDDEDATA(transaction->completed(event));
    // The completion may have deleted the transaction, and a new one may sit at the same address.
    // Only an unchanged serial shows that this is still the same object, which may then be asked
    // about auto-delete.
    if (liveTransactions().value(transaction) == serial && transaction->autoDelete())
        delete transaction;
    return true;
}

int DDETransaction::completed(const DDECompleteDcliEvt&) { return 0; }

// Returns whether DDEML accepted the transaction. An asynchronous one can be started only once,
// because its number is kept and a second call is refused.
bool DDETransaction::start(UINT type, const s3String* data, DWORD timeout)
{
    if (!m_conversation || m_done || m_transactionId != 0)
        return false;
    DDECore* core = DDECore::instance();
    // The terminating NUL below is the text's end; one inside would end it early.
    if (m_item.size() > maxItemLength || holdsNul(m_item) || (data && (qint64(data->size()) * 2 + 2 > maxDataBytes || holdsNul(*data)))) {
        core->reportError(DDECore::NoTransaction, DMLERR_INVALIDPARAMETER);
        return false;
    }
    QByteArray bytes;
    if (data) {
        // Sends the UTF-16 units plus a two-byte terminator: "abc" becomes 3 * 2 + 2 = 8 bytes.
        // The size check above counts the same way, in 64 bits so that the doubling cannot
        // overflow.
        bytes = QByteArray(reinterpret_cast<const char*>(data->utf16()), data->size() * 2);
        bytes.append(2, '\0');
    }
    DWORD id = 0;
    const HDDEDATA r = DdeClientTransaction(data ? reinterpret_cast<const BYTE*>(bytes.constData()) : nullptr,
                                            DWORD(bytes.size()), m_conversation->handle(), m_itemHandle, m_format,
                                            type, timeout, &id);
    core->checkLastError();
    // A call with a real timeout has finished by now, so there is no completion to wait for and it
    // never becomes pending.
    if (r == 0 || timeout != TIMEOUT_ASYNC)
        return r != 0;
    m_transactionId = id;
    m_conversation->m_pending.append(this);
    // Without this user handle ddeProc could not find the object when the completion arrives. The
    // transaction is already pending by then, so the conversation's destructor covers it even if
    // this call fails.
    const bool ok = DdeSetUserHandle(m_conversation->handle(), id, reinterpret_cast<DWORD_PTR>(this)) != 0;
    core->checkLastError();
    return ok;
}

DDERequestTrans::DDERequestTrans(DDEConversation* conversation, const s3String& item, UINT format)
    : DDETransaction(conversation, item, format)
{
    start(XTYP_REQUEST, nullptr, TIMEOUT_ASYNC);
}

DDEExecuteTrans::DDEExecuteTrans(DDEConversation* conversation, const s3String& command)
    : DDETransaction(conversation, s3String(), CF_UNICODETEXT)
{
    start(XTYP_EXECUTE, &command, TIMEOUT_ASYNC);
}

// The format is fixed to Unicode text because start() writes the data as UTF-16.
DDEPokeTrans::DDEPokeTrans(DDEConversation* conversation, const s3String& item, const s3String& data)
    : DDETransaction(conversation, item, CF_UNICODETEXT)
{
    start(XTYP_POKE, &data, TIMEOUT_ASYNC);
}

s3RequestTrans::s3RequestTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& item,
                               UINT format)
    : DDERequestTrans(conversation, item, format), m_callback(callback)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3RequestTrans::s3RequestTrans") + s3String("(this=%1, kanal=%2, cmd='%3')").arg(ddeAddress(this), ddeAddress(conversation), item));
}

// The transaction owns its callback, so the callback lives exactly as long as the transaction
// does.
s3RequestTrans::~s3RequestTrans() { delete m_callback; }

int s3RequestTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3RequestTrans::completed") + s3String("(this=%1, data='%2'): %3").arg(ddeAddress(this), event.data(), trueFalse(event.hasData())));
    // The callback may delete this transaction, and with it the callback object, so no member may
    // be used after the call.
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}

s3ExecuteTrans::s3ExecuteTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& command)
    : DDEExecuteTrans(conversation, command), m_callback(callback)
{
    // The base constructor has already started the transaction here. Commands can carry passwords,
    // so they are masked before they reach the trace.
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3ExecuteTrans::s3ExecuteTrans") + s3String("(this=%1, kanal=%2, cmd='%3')").arg(ddeAddress(this), ddeAddress(conversation), s3MaskLinkPasswords(command)));
}

s3ExecuteTrans::~s3ExecuteTrans() { delete m_callback; }

int s3ExecuteTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3ExecuteTrans::completed") + s3String("(this=%1): %2").arg(ddeAddress(this), trueFalse(event.hasData())));
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}

s3PokeTrans::s3PokeTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& item,
                         const s3String& data)
    : DDEPokeTrans(conversation, item, data), m_callback(callback)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3PokeTrans::s3PokeTrans") + s3String("(this=%1, kanal=%2 cmd='%3' data='%4')")
                                                                   .arg(ddeAddress(this), ddeAddress(conversation), item, s3MaskLinkPasswords(data)));
}

s3PokeTrans::~s3PokeTrans() { delete m_callback; }

int s3PokeTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3PokeTrans::completed") + s3String("(this=%1): %2").arg(ddeAddress(this), trueFalse(event.hasData())));
    // As with the other transactions, this object may be gone when the call returns; only the
    // constant acknowledgement follows.
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}
