/*
 * Runs an asynchronous DDE transaction for a waiting model and turns its completion or time-out
 * into the model's end. start() gets the transaction from the subclass, the completion returns
 * through s3DdeCallBack_DDEModal to transactionCompleted(), and s3DdeModalResult() reads the
 * outcome. A request may go through this path twice, once per text format.
 */
#include "comm/ddemodal.h"

#include "comm/connection.h"

namespace {
int g_ddeModalTimeoutMs = 15000;
} // namespace

DDEModal::DDEModal(connection* con, int kanalNr)
    : s3CallbackEventModel(con), m_conversation(con != nullptr ? con->ddeConversation(kanalNr) : nullptr)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DDEModal::timeout);
}

DDEModal::~DDEModal() = default;

int DDEModal::timeoutMs() { return g_ddeModalTimeoutMs; }

void DDEModal::setTimeoutMs(int ms) { g_ddeModalTimeoutMs = ms; }

bool DDEModal::start()
{
    if (m_conversation.isNull() || !m_conversation->hasLiveHandle())
        return false;
    // Starting the timer again resets it, so the second attempt of a DDERequest has the full
    // time-out to itself.
    m_timer.start(g_ddeModalTimeoutMs);
    m_transaction = createTransaction(new s3DdeCallBack_DDEModal(this));
    if (m_transaction != nullptr && m_transaction->started()) {
        // While the transaction is pending, m_transaction is its sole owner, so a reset in
        // timeout() or the model's destruction deletes it exactly once.
        m_transaction->setAutoDelete(false);
        return true;
    }
    m_transaction.reset();
    m_timer.stop();
    return false;
}

void DDEModal::transactionCompleted(const DDECompleteDcliEvt& event)
{
    m_timer.stop();
    // The library is inside this transaction's completion: it deletes it afterwards.
    if (m_transaction != nullptr)
        m_transaction.release()->setAutoDelete(true);
    setCallbackResult(event.hasData());
    if (m_endOnCompletion)
        endModel();
}

void DDEModal::timeout()
{
    m_timer.stop();
    // Dropped before the model ends, so that no completion arrives for a model that is already
    // over. No result is set on this path.
    m_transaction.reset();
    endModel();
}

DDEPoke::DDEPoke(connection* con, int kanalNr, const s3String& item, const s3String& data)
    : DDEModal(con, kanalNr), m_item(item), m_data(data)
{
}

std::unique_ptr<DDETransaction> DDEPoke::createTransaction(s3DdeCallBack* callback)
{
    return std::make_unique<s3PokeTrans>(callback, conversation(), m_item, m_data);
}

DDERequest::DDERequest(connection* con, int kanalNr, const s3String& item) : DDEModal(con, kanalNr), m_item(item)
{
}

std::unique_ptr<DDETransaction> DDERequest::createTransaction(s3DdeCallBack* callback)
{
    return std::make_unique<s3RequestTrans>(callback, conversation(), m_item, m_format);
}

void DDERequest::transactionCompleted(const DDECompleteDcliEvt& event)
{
    // Keeps the base from ending the model, which a second attempt still needs. The base then only
    // stops the timer, lets go of the transaction and notes a result; each path below ends the
    // model or starts again.
    m_endOnCompletion = false;
    DDEModal::transactionCompleted(event);
    const bool oversized = event.dataSize() > quint32(DDETransaction::maxDataBytes);
    if (event.hasData() && !oversized) {
        setCallbackResult(true, event.data());
        endModel();
        return;
    }
    // Overwrites the success the base noted for an oversized answer, which does have data.
    setCallbackResult(false);
    // Some servers answer only in plain text; an oversized answer would come again.
    if (!oversized && m_format == CF_UNICODETEXT) {
        // The format changes only once: a failure in CF_TEXT skips this branch, so there are at
        // most two attempts.
        m_format = CF_TEXT;
        if (start())
            return;
    }
    endModel();
}

DDEExec::DDEExec(connection* con, int kanalNr, const s3String& command) : DDEModal(con, kanalNr), m_command(command)
{
}

std::unique_ptr<DDETransaction> DDEExec::createTransaction(s3DdeCallBack* callback)
{
    return std::make_unique<s3ExecuteTrans>(callback, conversation(), m_command);
}

int s3DdeCallBack_DDEModal::call(const DDECompleteDcliEvt& event)
{
    if (!m_model.isNull())
        m_model->transactionCompleted(event);
    return 0;
}

bool s3DdeModalResult(s3EventModel* model, s3String* text)
{
    s3String result;
    const auto* dde = qobject_cast<DDEModal*>(model);
    const bool ok = dde != nullptr && dde->callbackResult(result);
    // The text is cleared on failure, so the caller does not go on with an old value.
    if (text != nullptr)
        *text = ok ? result : s3String();
    return ok;
}
