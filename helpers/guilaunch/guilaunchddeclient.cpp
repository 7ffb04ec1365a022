/*
 * Turns DDE transactions that complete by event into calls that return their outcome. ddeExecute()
 * and ddeRequest() each put a fresh event program on the stack and pass it to runTransaction(),
 * which waits in a nested event loop until the program emits finished() or the guard runs out. The
 * outcome is then read from the program, so a transaction that never completes leaves the initial
 * value: false or an empty text. GuilaunchDdeClient builds its client check and its command on
 * these two calls.
 */
#include "guilaunchddeclient.h"

#include <core/s3commandtext.h>
#include <core/s3runnable.h>
#include <core/s3timer.h>
#include <helpers/helperlog.h>

#include <QEventLoop>

#include <memory>

namespace {

// How long one transaction may take before it counts as failed.
constexpr int kTransactionGuardMs = 15000;

// Runs one transaction: starts it, waits in a local loop for its completion
// or the guard, and tidies everything up again.
template <typename Program, typename Transaction, typename... Args>
void runTransaction(Program& program, const s3String& server, const s3String& topic, Args&&... args)
{
    // Without a conversation the program stays untouched, which the callers read as failure.
    std::unique_ptr<DDEConversation> conversation(GetValidConversation(nullptr, server, topic));
    if (!conversation)
        return;
    QEventLoop loop;
    s3Timer* guard = s3Timer::singleShot(kTransactionGuardMs, new s3Runnable<QEventLoop>(&loop, &QEventLoop::quit));
    if (guard) {
        auto* callback = new s3DdeCallBack_ddeEventProg(&program, 0);
        std::unique_ptr<Transaction> transaction(
            new Transaction(callback, conversation.get(), std::forward<Args>(args)...));
        // The unique_ptr owns the transaction; deleting itself as well would free it twice.
        transaction->setAutoDelete(false);
        QObject::connect(&program, &Program::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The transaction was given plain pointers to the conversation and, through the callback,
        // to the caller's program, so it goes before either of them.
        transaction.reset();
        guard->stopAndDelete();
    }
}

} // namespace

int s3DDEExecuteEventProg::ddeEvent(const DDECompleteDcliEvt& event, int)
{
    // An execute counts as done only when its completion carries data. The result is stored before
    // the signal, because the signal ends the wait.
    result = event.hasData();
    emit finished();
    return 0;
}

int s3DDERequestEventProg::ddeEvent(const DDECompleteDcliEvt& event, int)
{
    data = event.data();
    emit finished();
    return 0;
}

bool ddeExecute(const s3String& server, const s3String& topic, const s3String& command)
{
    s3DDEExecuteEventProg program;
    runTransaction<s3DDEExecuteEventProg, s3ExecuteTrans>(program, server, topic, command);
    return program.result;
}

s3String ddeRequest(const s3String& server, const s3String& topic, const s3String& item)
{
    s3DDERequestEventProg program;
    runTransaction<s3DDERequestEventProg, s3RequestTrans>(program, server, topic, item, UINT(CF_UNICODETEXT));
    return program.data;
}

GuilaunchDdeClient::GuilaunchDdeClient(const s3String& ddeserver, const s3String& client)
    : m_ddeserver(ddeserver), m_client(client)
{
}

bool GuilaunchDdeClient::isServerRunning()
{
    if (m_ddeserver.isEmpty())
        return false;
    s3String info;
    return serverInfo(info);
}

bool GuilaunchDdeClient::serverInfo(s3String& info)
{
    // With no DDE instance the server counts as not found, and the list is not asked for.
    const bool found = m_core.idInst() != 0 && GetDdeServerList(m_ddeserver, "system", info);
    logDebug() << QStringLiteral("Getting DDE Server Info - DDDEServer: %1, Action: %2, Info: %3")
                      .arg(s3VisibleControlCharacters(m_ddeserver), QStringLiteral("system"), s3VisibleControlCharacters(info));
    return found;
}

bool GuilaunchDdeClient::checkClient(s3String& serverClient)
{
    // With no client wanted the server is not asked, and serverClient stays as it came.
    if (m_client.isEmpty())
        return true;
    serverClient = requestItem("CLIENT");
    // A failed or timed-out request gives an empty text, which can't equal the non-empty client
    // here, so it is reported as a mismatch.
    return serverClient == m_client;
}

s3String GuilaunchDdeClient::requestItem(const s3String& item)
{
    logDebug() << QStringLiteral("Sending DDE Server Request - DDDEServer: %1, Action: %2, Request: %3")
                      .arg(s3VisibleControlCharacters(m_ddeserver), QStringLiteral("system"), item);
    return ddeRequest(m_ddeserver, "system", item);
}

bool GuilaunchDdeClient::executeCommand(const s3String& command)
{
    // Only the logged text is masked; the command goes to the server unchanged, password included.
    logDebug() << QStringLiteral("Executing DDE Server Command - DDDEServer: %1, Action: %2, Command: %3")
                      .arg(s3VisibleControlCharacters(m_ddeserver), QStringLiteral("command"),
                           s3VisibleControlCharacters(s3MaskLinkPasswords(command)));
    return ddeExecute(m_ddeserver, "command", command);
}
