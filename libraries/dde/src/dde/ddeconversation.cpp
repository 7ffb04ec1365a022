#include <dde/ddeconversation.h>

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QThread>

namespace {

s3String trueFalse(bool value) { return s3String(value ? "true" : "false"); }

} // namespace

DDEConversation::DDEConversation(const s3String& service, const s3String& topic)
{
    DDECore* core = DDECore::instance();
    const DWORD instance = core->idInst();
    if (instance == 0)
        return;
    m_service = core->createStringHandle(service);
    m_topic = core->createStringHandle(topic);
    m_conversation = DdeConnect(instance, m_service, m_topic, nullptr);
    if (m_conversation == 0) {
        core->reportError(DDECore::NoConversation);
        core->freeStringHandle(m_service);
        core->freeStringHandle(m_topic);
        m_service = core->createStringHandleAnsi(service.toLocal8Bit());
        m_topic = core->createStringHandleAnsi(topic.toLocal8Bit());
        CONVCONTEXT context{};
        context.cb = 36;
        context.iCodePage = CP_WINANSI;
        m_conversation = DdeConnect(instance, m_service, m_topic, &context);
        if (m_conversation == 0)
            core->reportError(DDECore::NoConversation);
    }
    if (m_conversation != 0)
        DdeSetUserHandle(m_conversation, QID_SYNC, reinterpret_cast<DWORD_PTR>(this));
}

DDEConversation::~DDEConversation()
{
    if (m_conversation != 0)
        DdeDisconnect(m_conversation);
    if (DDECore::exists()) {
        DDECore::instance()->freeStringHandle(m_service);
        DDECore::instance()->freeStringHandle(m_topic);
    }
}

DWORD DDEConversation::disconnected()
{
    m_conversation = 0;
    return DDE_FACK;
}

DDEConversation* GetValidConversation(DDEConversation* conversation, const s3String& service,
                                      const s3String& topic)
{
    DDEConversation* answer = nullptr;
    if (conversation && conversation->hasLiveHandle()) {
        answer = conversation;
    } else {
        delete conversation;
        auto* fresh = new DDEConversation(service, topic);
        if (fresh->hasLiveHandle())
            answer = fresh;
        else
            delete fresh;
    }
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("GetValidConversation")
                 + s3String("(prog='%1', topic='%2', kanal=%3)").arg(service, topic, ddeAddress(answer)));
    return answer;
}

DDEConversation* WaitForValidConversation(int tries, DDEConversation* conversation, const s3String& service,
                                          const s3String& topic)
{
    DDEConversation* answer = nullptr;
    for (int i = 0; i < tries && !answer; ++i) {
        QThread::msleep(500);
        answer = GetValidConversation(i == 0 ? conversation : nullptr, service, topic);
    }
    if (tries <= 0)
        delete conversation;
    return answer;
}

bool GetDdeServerList(const s3String& service, const s3String& topic, s3String& list)
{
    DDECore* core = DDECore::instance();
    const DWORD instance = core->idInst();
    if (instance == 0)
        return false;
    const HSZ serviceHandle = core->createStringHandle(service);
    const HSZ topicHandle = core->createStringHandle(topic);
    const HCONVLIST servers = DdeConnectList(instance, serviceHandle, topicHandle, 0, nullptr);
    bool ok = false;
    if (servers == 0) {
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

DDETransaction::DDETransaction(DDEConversation* conversation, const s3String& item, UINT format)
    : m_conversation(conversation), m_format(format), m_item(item)
{
    if (!conversation)
        DDECore::instance()->reportError(DDECore::NullConnection);
    else if (!item.isEmpty())
        m_itemHandle = DDECore::instance()->createStringHandle(item);
}

DDETransaction::~DDETransaction()
{
    if (!DDECore::exists())
        return;
    DDECore* core = DDECore::instance();
    if (m_transactionId != 0 && core->idInst() != 0) {
        const HCONV handle = m_conversation ? m_conversation->handle() : 0;
        if (!DdeAbandonTransaction(core->idInst(), handle, m_transactionId)
            && core->lastError() == DMLERR_UNFOUND_QUEUE_ID)
            start(XTYP_ADVSTOP, nullptr, 5000);
    }
    core->freeStringHandle(m_itemHandle);
}

int DDETransaction::completed(const DDECompleteDcliEvt&) { return 0; }

bool DDETransaction::start(UINT type, const s3String* data, DWORD timeout)
{
    if (!m_conversation)
        return false;
    DDECore* core = DDECore::instance();
    QByteArray bytes;
    if (data) {
        bytes = QByteArray(reinterpret_cast<const char*>(data->utf16()), data->size() * 2);
        bytes.append(2, '\0');
    }
    DWORD id = 0;
    const HDDEDATA r = DdeClientTransaction(data ? reinterpret_cast<const BYTE*>(bytes.constData()) : nullptr,
                                            DWORD(bytes.size()), m_conversation->handle(), m_itemHandle, m_format,
                                            type, timeout, &id);
    core->checkLastError();
    if (type == XTYP_ADVSTOP)
        return r != 0;
    if (r == 0)
        return false;
    m_transactionId = id;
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
        glob::traceLine(s3String("s3RequestTrans::s3RequestTrans")
                 + s3String("(this=%1, kanal=%2, cmd='%3')").arg(ddeAddress(this), ddeAddress(conversation), item));
}

s3RequestTrans::~s3RequestTrans() { delete m_callback; }

int s3RequestTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3RequestTrans::completed")
                 + s3String("(this=%1, data='%2'): %3").arg(ddeAddress(this), event.data(), trueFalse(event.hasData())));
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}

s3ExecuteTrans::s3ExecuteTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& command)
    : DDEExecuteTrans(conversation, command), m_callback(callback)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3ExecuteTrans::s3ExecuteTrans")
                 + s3String("(this=%1, kanal=%2, cmd='%3')").arg(ddeAddress(this), ddeAddress(conversation), command));
}

s3ExecuteTrans::~s3ExecuteTrans() { delete m_callback; }

int s3ExecuteTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3ExecuteTrans::completed")
                 + s3String("(this=%1): %2").arg(ddeAddress(this), trueFalse(event.hasData())));
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}

s3PokeTrans::s3PokeTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& item,
                         const s3String& data)
    : DDEPokeTrans(conversation, item, data), m_callback(callback)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3PokeTrans::s3PokeTrans")
                 + s3String("(this=%1, kanal=%2 cmd='%3' data='%4')")
                       .arg(ddeAddress(this), ddeAddress(conversation), item, data));
}

s3PokeTrans::~s3PokeTrans() { delete m_callback; }

int s3PokeTrans::completed(const DDECompleteDcliEvt& event)
{
    if (glob::testFlag(ddeTraceFlag))
        glob::traceLine(s3String("s3PokeTrans::completed")
                 + s3String("(this=%1): %2").arg(ddeAddress(this), trueFalse(event.hasData())));
    if (m_callback)
        m_callback->call(event);
    return DDE_FACK;
}
