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


} // namespace

bool s3HandVozuUrlToRunningClient(const QList<QByteArray>& words)
{
    s3String address;
    for (const QByteArray& word : words) {
        if (word.toLower().startsWith("vozuurl:")) {
            address = s3String(QString::fromLocal8Bit(word));
            break;
        }
    }
    if (address.isEmpty() || !DDECore::exists() || DDECore::instance()->idInst() == 0)
        return false;
    s3VozuUrlData data;
    s3String error;
    if (!s3VozuUrlParser::parse(address, data, error) || data.cmd.isEmpty()) {
        glob::traceLine(s3String("s3HandVozuUrlToRunningClient") + s3String("() address refused: %1").arg(error));
        return false;
    }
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
    new s3ExecuteTrans(new HandOffDone(&taken, &loop), conversation.get(), data.cmd);
    QTimer::singleShot(handOffTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    glob::traceLine(s3String("s3HandVozuUrlToRunningClient") + s3String("() to '%1': %2").arg(service, taken ? "taken" : "not taken"));
    return taken;
}

s3String s3TakeVozuUrlCommand(QStringList& arguments)
{
    s3String command;
    for (int i = arguments.size() - 1; i >= 1; --i) {
        if (!arguments.at(i).startsWith(QLatin1String("vozuurl:"), Qt::CaseInsensitive))
            continue;
        s3VozuUrlData data;
        s3String error;
        if (s3VozuUrlParser::parse(s3String(arguments.at(i)), data, error) && !data.cmd.isEmpty())
            command = data.cmd;
        else
            glob::traceLine(s3String("s3TakeVozuUrlCommand") + s3String("() address refused: %1").arg(error));
        arguments.removeAt(i);
    }
    return command;
}
