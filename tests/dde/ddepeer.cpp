// A DDE server for the tests: registers the service names given as arguments
// and serves the topic TEST. It prints "ready" once registered and one line for
// each execute and poke it takes.
//   request "BLOCK": held until the line "release <text>" arrives on stdin;
//   request "DIE": the process ends at once, mid-conversation;
//   request anything else: "echo:<item>" in the asked format;
//   execute "REFUSE": not processed; "QUIT": ends the program.
#include <dde/ddecore.h>

#include <QCoreApplication>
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
    PeerTopic() : DDETopicServer(s3String("TEST")) {}

    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        const s3String item = event.item();
        if (item == "DIE")
            ::_exit(3);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DDECore core;
    PeerTopic topic;
    std::vector<std::unique_ptr<DDEServerName>> names;
    for (const QString& name : app.arguments().mid(1))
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
