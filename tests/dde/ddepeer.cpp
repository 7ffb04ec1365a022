// A DDE server for the tests: registers the service names given as arguments
// and serves the topic TEST (and those named by "--topic <name>" options
// before them, alike). It prints "ready" once registered and one line for
// each execute and poke it takes. With "--winvyx-service" before the names
// they say they are a winvyx client's own service, though the program takes
// every conversation (as a client that does not refuse the server's would).
//   request "BLOCK": held until the line "release <text>" arrives on stdin;
//   request "DIE": the process ends at once, mid-conversation;
//   request "TEXTONLY": answered only when asked in plain text ("text:TEXTONLY");
//   request "BIG": 2 MiB of data, more than a transaction may carry;
//   request anything else: "echo:<item>" in the asked format;
//   execute "REFUSE": not processed; "QUIT": ends the program.
// With "--ask <service> <topic> <request|execute|poke> <item> [text|unicode]" it
// is a client instead: it asks once, prints "answer:<data>", "taken", "none" or
// "noconv", and ends.
// With "--browser" it answers as Internet Explorer does on "IEXPLORE": it
// prints "pid:<n>", then "open:<address>" for each WWW_OpenURL, answering -2 (bring
// the window up) for addresses with "front" in them and 42 otherwise, and
// "activate:<item>" for each WWW_Activate.
// With "--echo <socket>" it answers every read on a local socket with the same
// bytes: the bare round trip the DDE one is weighed against.
// With "--silent <socket>" it takes every connection on a local socket and
// never answers: a partner that hangs in the middle of a connect.
#include <dde/ddeconversation.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class PeerTopic : public DDETopicServer
{
public:
    explicit PeerTopic(const s3String& name = s3String("TEST")) : DDETopicServer(name) {}

    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        const s3String item = event.item();
        if (item == "DIE")
            ::_exit(3);
        if (item == "TEXTONLY")
            return event.format() == CF_TEXT ? event.createReply(s3String("text:TEXTONLY")) : 0;
        if (item == "BIG")
            return event.createDataHandle(QByteArray(2 << 20, 'x'));
        if (item == "BLOCK") {
            if (!m_released) {
                m_blocked = event.conversation();
                return CBR_BLOCK;
            }
            m_released = false;
            return event.createReply(m_answer);
        }
        return event.createReply(s3String("echo:") + item);
    }

    DWORD execute(const DDEExecuteDservEvt& event) override
    {
        const s3String command = event.command();
        say(QStringLiteral("exec:") + command);
        if (command == "REFUSE")
            return DDE_FNOTPROCESSED;
        if (command == "QUIT")
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return DDE_FACK;
    }

    DWORD poke(const DDEPokeDservEvt& event) override
    {
        say(QStringLiteral("poke:%1=%2").arg(event.item(), event.data()));
        return DDE_FACK;
    }

    void release(const s3String& answer)
    {
        m_answer = answer;
        m_released = true;
        DdeEnableCallback(DDECore::instance()->idInst(), m_blocked, EC_ENABLEALL);
        say(QStringLiteral("released"));
    }

private:
    HCONV m_blocked = 0;
    bool m_released = false;
    s3String m_answer;
};

// One topic of the browser: prints what it is asked and answers a window number.
class BrowserTopic : public DDETopicServer
{
public:
    explicit BrowserTopic(const char* topic, const char* line) : DDETopicServer(s3String(topic)), m_line(line) {}

    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        const s3String item = event.item();
        say(QString::fromLatin1(m_line) + item);
        const qint32 window = item.contains(QLatin1String("front")) ? -2 : 42;
        return event.createDataHandle(QByteArray(reinterpret_cast<const char*>(&window), 4));
    }

private:
    const char* m_line;
};

int browser()
{
    say(QStringLiteral("pid:%1").arg(::getpid()));
    BrowserTopic version("WWW_Version", "version:");
    BrowserTopic open("WWW_OpenURL", "open:");
    BrowserTopic activate("WWW_Activate", "activate:");
    DDEServerName name(s3String("IEXPLORE"));
    say(QStringLiteral("ready"));
    return qApp->exec();
}

class PrintingCallBack : public s3DdeCallBack
{
public:
    explicit PrintingCallBack(bool request) : m_request(request) {}
    int call(const DDECompleteDcliEvt& event) override
    {
        if (!event.hasData())
            say(QStringLiteral("none"));
        else
            say(m_request ? QStringLiteral("answer:") + event.data() : QStringLiteral("taken"));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 0;
    }

private:
    bool m_request;
};

int ask(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    DDEConversation conversation{s3String(args[0]), s3String(args[1])};
    if (!conversation.hasLiveHandle()) {
        say(QStringLiteral("noconv"));
        return 1;
    }
    const s3String item(args[3]);
    if (args[2] == QLatin1String("request"))
        new s3RequestTrans(new PrintingCallBack(true), &conversation, item,
                           args.value(4) == QLatin1String("text") ? CF_TEXT : CF_UNICODETEXT);
    else if (args[2] == QLatin1String("execute"))
        new s3ExecuteTrans(new PrintingCallBack(false), &conversation, item);
    else
        new s3PokeTrans(new PrintingCallBack(false), &conversation, item, s3String(args.value(4)));
    say(QStringLiteral("asked"));
    return qApp->exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DDECore core;
    if (app.arguments().value(1) == QLatin1String("--echo")) {
        QLocalServer server;
        QLocalServer::removeServer(app.arguments().value(2));
        server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server.listen(app.arguments().value(2)))
            return 1;
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            QLocalSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, [socket] { socket->write(socket->readAll()); });
        });
        say(QStringLiteral("ready"));
        return app.exec();
    }
    if (app.arguments().value(1) == QLatin1String("--silent")) {
        QLocalServer server;
        QLocalServer::removeServer(app.arguments().value(2));
        server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server.listen(app.arguments().value(2)))
            return 1;
        // Taken and kept, never read.
        QObject::connect(&server, &QLocalServer::newConnection, [&] { server.nextPendingConnection(); });
        say(QStringLiteral("ready"));
        return app.exec();
    }
    if (app.arguments().value(1) == QLatin1String("--browser"))
        return browser();
    if (app.arguments().value(1) == QLatin1String("--ask"))
        return ask(app.arguments().mid(2));
    PeerTopic topic;
    std::vector<std::unique_ptr<PeerTopic>> moreTopics;
    QStringList rest = app.arguments().mid(1);
    while (rest.size() >= 2 && rest.first() == QLatin1String("--topic")) {
        moreTopics.push_back(std::make_unique<PeerTopic>(s3String(rest.at(1))));
        rest = rest.mid(2);
    }
    if (rest.value(0) == QLatin1String("--winvyx-service")) {
        rest.removeFirst();
        for (const QString& name : qAsConst(rest))
            DdeNameService(core.idInst(), core.createStringHandle(s3String(name)), 0, DNS_REGISTER | DNS_WINVYXSERVICE);
        rest.clear();
    }
    std::vector<std::unique_ptr<DDEServerName>> names;
    for (const QString& name : rest)
        names.push_back(std::make_unique<DDEServerName>(s3String(name)));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[1024];
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false);
            return;
        }
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1String("release ")))
            topic.release(s3String(text.mid(8)));
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
