#pragma once

// The client side of the DDE library: conversations with other programs' DDE
// servers, asynchronous request, execute and poke transactions on them, and the
// callbacks through which a transaction reports its end. Every transaction
// completes later, inside the DDE callback on the thread that owns the library.
#include <dde/ddecore.h>

#include <platform/ddewire.h>

#include <QObject>
#include <QVector>

class DDETransaction;

// On whose behalf a conversation is opened. One opened for the ERP server says
// so to its partner, which may refuse it (a winvyx client does), and is never
// made with a partner that says it is a winvyx client's own service: the
// server's requests reach other programs only.
enum class DDEOpenedFor { User,
                          Server };

// A QObject only so that those who borrow a conversation can see it go (QPointer).
class DDEConversation : public QObject
{
public:
    // Connects with Unicode names, then once more with ANSI names for servers
    // that only speak those. Names with a NUL inside connect nowhere.
    DDEConversation(const s3String& service, const s3String& topic, DDEOpenedFor openedFor = DDEOpenedFor::User);
    // Transactions still pending end with the conversation, without a call:
    // the library's own (auto-delete) are deleted, others are let go for their
    // owners to delete.
    ~DDEConversation() override;
    Q_DISABLE_COPY(DDEConversation)

    // Called by the library when the partner ends the conversation.
    virtual DWORD disconnected();

    HCONV handle() const { return m_conversation; }
    // The service name the partner registered (the one that answered, also
    // when any service was asked for); empty when it cannot be told.
    s3String partnerService() const;
    virtual bool hasLiveHandle() const { return m_conversation != 0; }

protected:
    // Not connected; for conversations that stand in for a real one.
    DDEConversation() = default;

private:
    friend class DDETransaction;
    HSZ m_service = 0;
    HSZ m_topic = 0;
    HCONV m_conversation = 0;
    QVector<DDETransaction*> m_pending;
};

// A conversation that is connected: the given one when it still is, else a new
// one (the given one is deleted), or null. Store the answer in place of what
// was handed in.
DDEConversation* GetValidConversation(DDEConversation* conversation, const s3String& service,
                                      const s3String& topic, DDEOpenedFor openedFor = DDEOpenedFor::User);
// GetValidConversation up to the given number of tries, sleeping 500 ms before
// each. No try starts once the time of all the pauses has passed, so a partner
// that takes the connection and never answers holds the caller at most that
// long plus one try's connect waits.
DDEConversation* WaitForValidConversation(int tries, DDEConversation* conversation, const s3String& service,
                                          const s3String& topic, DDEOpenedFor openedFor = DDEOpenedFor::User);
// For tests: the time after which WaitForValidConversation starts no new try,
// instead of its pauses' (0 restores that).
void SetConversationWaitBudgetMs(int ms);
// Appends "service, topic" of every running server of the service and topic to
// the TAB-separated list; false when none could be asked. For the server, the
// services of winvyx clients do not answer and are not listed.
bool GetDdeServerList(const s3String& service, const s3String& topic, s3String& list,
                      DDEOpenedFor openedFor = DDEOpenedFor::User);

// One asynchronous transaction. It carries the auto-delete mark from its
// making: the library then deletes it once it has completed. An owner that
// clears the mark deletes it itself, also from inside its completion.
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
    // Null when the conversation ended while the transaction was pending.
    DDEConversation* conversation() const { return m_conversation; }
    quint32 transactionId() const { return m_transactionId; }
    // Whether it went out; one that did not never completes.
    bool started() const { return m_transactionId != 0; }
    UINT format() const { return m_format; }
    const s3String& item() const { return m_item; }

    // What one transaction may carry: an item name as long as the wire takes
    // it whole, data up to 1 MiB (DDE carries command lines and short texts).
    // Larger ones are refused before anything is copied, and so are an item or
    // data with a NUL inside (the partner would read them only up to it).
    static constexpr int maxItemLength = ddewire::maxText;
    static constexpr int maxDataBytes = 1 << 20;

    // The library's completion step: the transaction is done with its
    // conversation, then hears its end; false for a pointer that names no
    // live transaction (a late or stray completion).
    static bool complete(DDETransaction* transaction, const DDECompleteDcliEvt& event, HDDEDATA* result);
    // How many transactions exist in the process (for tests: none is lost).
    static int liveCount();

private:
    friend class DDEConversation;
    // The conversation ends first: the transaction no longer belongs to it.
    void letGo();

    DDEConversation* m_conversation;
    quint32 m_transactionId = 0;
    UINT m_format;
    s3String m_item;
    bool m_autoDelete = true;
    // Completed or let go: nothing is pending in the DDE library any more.
    bool m_done = false;
    HSZ m_itemHandle = 0;
    quint64 m_serial = 0;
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
