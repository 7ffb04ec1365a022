// A running client as guilaunch sees it: registers the DDE service names given
// after the client name, answers the item CLIENT on the topic SYSTEM with that
// name (none for "-"; a name ending in "/ansi" is answered without that ending
// as 8-bit text, CF_TEXT), and prints one line "exec:<command>" for each command
// on the topic COMMAND. It prints "ready" once registered; "slow" as the client
// name makes every command take 20 s, longer than guilaunch waits.
#include <dde/ddecore.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class SystemTopic : public DDETopicServer
{
public:
    explicit SystemTopic(const QString& client) : DDETopicServer(s3String("SYSTEM")), m_client(client) {}

    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        if (event.item().compare(QLatin1String("CLIENT"), Qt::CaseInsensitive) != 0 || m_client == "-")
            return 0;
        if (m_client.endsWith(QLatin1String("/ansi"))) {
            DDERequestDservEvt ansi = event;
            ansi.setFormat(CF_TEXT);
            return ansi.createReply(m_client.chopped(5));
        }
        return event.createReply(m_client);
    }

private:
    s3String m_client;
};

class CommandTopic : public DDETopicServer
{
public:
    explicit CommandTopic(bool slow) : DDETopicServer(s3String("COMMAND")), m_slow(slow) {}

    DWORD execute(const DDEExecuteDservEvt& event) override
    {
        if (m_slow)
            QThread::msleep(20000);
        say(QStringLiteral("exec:") + event.command());
        return DDE_FACK;
    }

private:
    bool m_slow;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    DDECore core;
    SystemTopic system(arguments.value(1));
    CommandTopic command(arguments.value(1) == QLatin1String("slow"));
    std::vector<std::unique_ptr<DDEServerName>> names;
    for (const QString& name : arguments.mid(2))
        names.push_back(std::make_unique<DDEServerName>(s3String(name)));
    say(QStringLiteral("ready"));
    return app.exec();
}
