#include "dde/s3vozuurlhandoff.h"

#include "commands/s3vozuurlparser.h"

#include <dde/ddeconversation.h>

#include <core/s3testausproxy.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// The running client has this long to take the command.
constexpr int handOffTimeoutMs = 10000;

class HandOffDone : public s3DdeCallBack
{
public:
    HandOffDone(bool* taken, QEventLoop* loop) : m_taken(taken), m_loop(loop) {}
    int call(const DDECompleteDcliEvt& event) override
    {
        *m_taken = event.hasData();
        m_loop->quit();
        return 0;
    }

private:
    bool* m_taken;
    QEventLoop* m_loop;
};

// A word right behind the start option "command" is that option's value: a
// link given so (guilaunch starts the client with "-command <link>") runs
// after this start's own login and is no link of a second start.
bool isCommandValue(const QByteArray& previous) { return previous == "-command" || previous == "--command"; }

} // namespace

bool s3HandVozuUrlToRunningClient(const QList<QByteArray>& words)
{
    s3String address;
    for (int i = 0; i < words.size(); ++i) {
        const s3String text(QString::fromLocal8Bit(words.at(i)));
        if (s3VozuUrlParser::startsWithScheme(text) && (i == 0 || !isCommandValue(words.at(i - 1)))) {
            address = s3String(text.trimmed());
            break;
        }
    }
    if (address.isEmpty() || !DDECore::exists() || DDECore::instance()->idInst() == 0)
        return false;
    // The address goes over as it came: the running client reads it as a
    // link, runs its command as outside input and refuses what a link may
    // not do (also an address that does not read), where the user sees it.
    s3VozuUrlData data;
    s3String error;
    if (!s3VozuUrlParser::parse(address, data, error))
        glob::traceLine(s3String("s3HandVozuUrlToRunningClient") + s3String("() address refused: %1").arg(error));
    else if (data.cmd.isEmpty())
        return false;
    s3String service = data.ddeServer;
    if (!service.isEmpty() && !data.client.isEmpty())
        service += s3String("_") + data.client;
    if (service.isEmpty()) {
        // No client named: the first that runs.
        s3String list;
        if (!GetDdeServerList(s3String(), s3String("COMMAND"), list) || list.isEmpty())
            return false;
        service = s3String(list.section(QLatin1Char('\t'), 0, 0).section(QStringLiteral(", "), 0, 0));
    }
    std::unique_ptr<DDEConversation> conversation(GetValidConversation(nullptr, service, s3String("COMMAND")));
    if (!conversation)
        return false;
    QEventLoop loop;
    bool taken = false;
    // Once it went out the library deletes it, at its end or with the
    // conversation; one that did not go out never ends and is deleted here.
    auto* transaction = new s3ExecuteTrans(new HandOffDone(&taken, &loop), conversation.get(), address);
    if (!transaction->started()) {
        delete transaction;
        glob::traceLine(s3String("s3HandVozuUrlToRunningClient") + s3String("() to '%1': not sent").arg(service));
        return false;
    }
    QTimer::singleShot(handOffTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    glob::traceLine(s3String("s3HandVozuUrlToRunningClient") + s3String("() to '%1': %2").arg(service, taken ? "taken" : "not taken"));
    return taken;
}

s3String s3TakeVozuUrlCommand(QStringList& arguments)
{
    s3String command;
    for (int i = arguments.size() - 1; i >= 1; --i) {
        if (!s3VozuUrlParser::startsWithScheme(s3String(arguments.at(i))) || isCommandValue(arguments.at(i - 1).toLocal8Bit()))
            continue;
        const s3String address(arguments.at(i).trimmed());
        s3VozuUrlData data;
        s3String error;
        // The address itself is kept: the command manager reads it as a link
        // after the login and refuses, visibly, what a link may not do.
        if (!s3VozuUrlParser::parse(address, data, error)) {
            glob::traceLine(s3String("s3TakeVozuUrlCommand") + s3String("() address refused: %1").arg(error));
            command = address;
        } else if (!data.cmd.isEmpty()) {
            command = address;
        }
        arguments.removeAt(i);
    }
    return command;
}
