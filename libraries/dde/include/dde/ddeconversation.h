#pragma once

// The client side of the DDE library: conversations with other programs' DDE
// servers, asynchronous request, execute and poke transactions on them, and the
// callbacks through which a transaction reports its end. Every transaction
// completes later, inside the DDE callback on the thread that owns the library.
#include <dde/ddecore.h>

class DDEConversation
{
public:
    // Connects with Unicode names, then once more with ANSI names for servers
    // that only speak those.
    DDEConversation(const s3String& service, const s3String& topic);
    virtual ~DDEConversation();
    Q_DISABLE_COPY(DDEConversation)

    // Called by the library when the partner ends the conversation.
    virtual DWORD disconnected();

    HCONV handle() const { return m_conversation; }
    virtual bool hasLiveHandle() const { return m_conversation != 0; }

protected:
    // Not connected; for conversations that stand in for a real one.
    DDEConversation() = default;

private:
    HSZ m_service = 0;
    HSZ m_topic = 0;
    HCONV m_conversation = 0;
};

// A conversation that is connected: the given one when it still is, else a new
// one (the given one is deleted), or null. Store the answer in place of what
// was handed in.
DDEConversation* GetValidConversation(DDEConversation* conversation, const s3String& service,
                                      const s3String& topic);
// GetValidConversation up to the given number of tries, sleeping 500 ms before each.
DDEConversation* WaitForValidConversation(int tries, DDEConversation* conversation, const s3String& service,
                                          const s3String& topic);
// Appends "service, topic" of every running server of the service and topic to
// the TAB-separated list; false when none could be asked.
bool GetDdeServerList(const s3String& service, const s3String& topic, s3String& list);

class DDETransaction
{
public:
    DDETransaction(DDEConversation* conversation, const s3String& item, UINT format);
    virtual ~DDETransaction();
    Q_DISABLE_COPY(DDETransaction)

    virtual int completed(const DDECompleteDcliEvt& event);

    bool start(UINT type, const s3String* data, DWORD timeout);
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool autoDelete() const { return m_autoDelete; }
    DDEConversation* conversation() const { return m_conversation; }
    quint32 transactionId() const { return m_transactionId; }
    UINT format() const { return m_format; }
    const s3String& item() const { return m_item; }

private:
    DDEConversation* m_conversation;
    quint32 m_transactionId = 0;
    UINT m_format;
    s3String m_item;
    bool m_autoDelete = true;
    HSZ m_itemHandle = 0;
};

class DDERequestTrans : public DDETransaction
{
public:
    DDERequestTrans(DDEConversation* conversation, const s3String& item, UINT format);
};

class DDEExecuteTrans : public DDETransaction
{
public:
    DDEExecuteTrans(DDEConversation* conversation, const s3String& command);
};

class DDEPokeTrans : public DDETransaction
{
public:
    DDEPokeTrans(DDEConversation* conversation, const s3String& item, const s3String& data);
};

// What a finished transaction calls; owned by its transaction.
class s3DdeCallBack
{
public:
    virtual ~s3DdeCallBack() = default;
    virtual int call(const DDECompleteDcliEvt& event) = 0;
};

class ddeEventProg
{
public:
    virtual ~ddeEventProg() = default;
    virtual int ddeEvent(const DDECompleteDcliEvt& event, int number) = 0;
};

// Hands the completion to a receiver with a number its owner chose.
class s3DdeCallBack_ddeEventProg : public s3DdeCallBack
{
public:
    s3DdeCallBack_ddeEventProg(ddeEventProg* receiver, int number) : m_receiver(receiver), m_number(number) {}
    int call(const DDECompleteDcliEvt& event) override { return m_receiver->ddeEvent(event, m_number); }

private:
    ddeEventProg* m_receiver;
    int m_number;
};

class s3RequestTrans : public DDERequestTrans
{
public:
    s3RequestTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& item, UINT format);
    ~s3RequestTrans() override;
    int completed(const DDECompleteDcliEvt& event) override;

private:
    s3DdeCallBack* m_callback;
};

class s3ExecuteTrans : public DDEExecuteTrans
{
public:
    s3ExecuteTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& command);
    ~s3ExecuteTrans() override;
    int completed(const DDECompleteDcliEvt& event) override;

private:
    s3DdeCallBack* m_callback;
};

class s3PokeTrans : public DDEPokeTrans
{
public:
    s3PokeTrans(s3DdeCallBack* callback, DDEConversation* conversation, const s3String& item, const s3String& data);
    ~s3PokeTrans() override;
    int completed(const DDECompleteDcliEvt& event) override;

private:
    s3DdeCallBack* m_callback;
};
