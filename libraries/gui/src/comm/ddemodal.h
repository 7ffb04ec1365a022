#pragma once

// The server's DDE requests that wait for a DDE partner: a poke, a request or
// an execute on a conversation the connection holds for the server. Each runs
// one asynchronous transaction and ends when it completes or after its
// time-out; the service's answer then reads the outcome.

#include "comm/s3callbackeventmodel.h"

#include <dde/ddeconversation.h>

#include <QPointer>
#include <QTimer>

#include <memory>

class DDEModal : public s3CallbackEventModel
{
    Q_OBJECT
public:
    // The conversation is the one of the slot at this moment: a slot emptied or
    // filled anew later does not change it.
    DDEModal(connection* con, int kanalNr);
    // A pending transaction goes with the model, so no late completion reaches it.
    ~DDEModal() override;

    // Starts the transaction with its time-out; false without a usable
    // conversation or when no transaction went out.
    bool start();
    virtual void transactionCompleted(const DDECompleteDcliEvt& event);

    // How long a partner may take to complete (15 s; tests shorten it).
    static int timeoutMs();
    static void setTimeoutMs(int ms);

protected:
    // The transaction on the conversation; it takes the callback.
    virtual std::unique_ptr<DDETransaction> createTransaction(s3DdeCallBack* callback) = 0;
    DDEConversation* conversation() const { return m_conversation.data(); }
    bool m_endOnCompletion = true;

private:
    void timeout();

    QPointer<DDEConversation> m_conversation;
    QTimer m_timer;
    // Owned while it is pending; at its completion it goes back to the library.
    std::unique_ptr<DDETransaction> m_transaction;
};

class DDEPoke : public DDEModal
{
    Q_OBJECT
public:
    DDEPoke(connection* con, int kanalNr, const s3String& item, const s3String& data);

protected:
    std::unique_ptr<DDETransaction> createTransaction(s3DdeCallBack* callback) override;

private:
    s3String m_item;
    s3String m_data;
};

// Asks in Unicode text first and, when that fails, once more in plain text.
// An answer larger than a transaction may carry counts as none.
class DDERequest : public DDEModal
{
    Q_OBJECT
public:
    DDERequest(connection* con, int kanalNr, const s3String& item);
    void transactionCompleted(const DDECompleteDcliEvt& event) override;

protected:
    std::unique_ptr<DDETransaction> createTransaction(s3DdeCallBack* callback) override;

private:
    s3String m_item;
    UINT m_format = CF_UNICODETEXT;
};

class DDEExec : public DDEModal
{
    Q_OBJECT
public:
    DDEExec(connection* con, int kanalNr, const s3String& command);

protected:
    std::unique_ptr<DDETransaction> createTransaction(s3DdeCallBack* callback) override;

private:
    s3String m_command;
};

// Hands a completion to its model while the model lives.
class s3DdeCallBack_DDEModal : public s3DdeCallBack
{
public:
    explicit s3DdeCallBack_DDEModal(DDEModal* model) : m_model(model) {}
    int call(const DDECompleteDcliEvt& event) override;

private:
    QPointer<DDEModal> m_model;
};

// The outcome of an ended DDE model: false (and no text) for any other model.
bool s3DdeModalResult(s3EventModel* model, s3String* text = nullptr);
