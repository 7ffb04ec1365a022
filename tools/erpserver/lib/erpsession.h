#pragma once

#include "erpscenario.h"
#include "erpscreens.h"

#include <shared/s3serviceendpoint.h>
#include <socket/so_pak.h>

#include <QTcpSocket>

#include <atomic>
#include <memory>

class erpShared;
struct erpDaemonRequest;

// The folder of a language's files below a folder of German ones: empty for
// German ("D" or none), else the letter and a slash ("E/").
QString languageDirOf(const QString& language);

// One accepted connection, served with blocking calls in its own thread, in the
// order the client walks it: daemon login (request 13) and program start (8),
// the line and version handshakes, communicationInit, then framed messages as
// its scenario steps say, or answered from the configuration.
class erpSession : private erpWire
{
public:
    // `stop`, when given, ends the session's awaits and delays once set.
    erpSession(erpShared* shared, qintptr descriptor, int number, const std::atomic<bool>* stop = nullptr);
    ~erpSession() override;
    void run();

private:
    // What the record screens need of the connection (erpWire).
    int receiveMessage(QString* name) override { return receive(name); }
    s3ServiceEndpoint* endpoint() override { return &m_ep; }
    bool sendPacked(const QString& service, QString* why) override;
    bool serveOther(const QString& service, QString* why) override;
    erpShared* shared() override { return m_shared; }
    int sessionNumber() const override { return m_number; }
    QString userName() const override { return m_user; }
    QString languageLetter() const override { return m_language; }
    // Answers one client request from the configuration (or the screens'
    // commands); false when the connection cannot go on.
    bool serveRequest(const QString& name);

    bool stopping() const { return m_stop != nullptr && *m_stop; }
    bool open();
    bool daemon();
    bool readDaemonRequest(erpDaemonRequest* request);
    void sendDaemonAnswer(int errorCode, const QString& text);
    bool handshake();
    bool readLine(QByteArray* line);
    bool readBytes(QByteArray* bytes, int count);
    bool communicationInit();
    void serve();
    void runScript(const QVector<erpStep>& steps);
    // The configured steps of a demo request, played before its answer; false
    // with the reason when the client did not follow them.
    bool runDemoSteps(const QString& service, const erpFieldValues& request, QString* why);
    // A whole block transfer: false with the reason on a mismatch or a fault.
    bool runTransfer(const erpStep& step, QString* why);
    bool copyToClient(const erpStep& step, QString* why);
    // With `accepted` the client may refuse the copy (false there); without it a refusal is a mismatch.
    bool copyToServer(const erpStep& step, QString* why, bool* accepted = nullptr);
    // getUserFile while the server keeps user files: the whole exchange and its answer.
    bool serveUserFile(const erpFieldValues& request, QString* why);
    // Reads the next message, which must be the client's answer to `service`.
    bool receiveAnswerTo(const QString& service, QString* why);
    // Reads the client's answer to the server's request `service` and checks
    // the wanted values; the fields read go to `fields`.
    bool receiveAnswer(const QString& service, const erpFieldValues& wanted, erpFieldValues* fields, QString* why);
    // Sends the server's request and reads the client's answer into `answer`.
    template <class Svc>
    bool call(const typename Svc::Request& request, typename Svc::Answer* answer, QString* why);

    // 1: a message arrived (its name in `name`); 0: the client closed; -1: a fault.
    int receive(QString* name);
    bool sendMessage(const QString& service, const erpFieldValues& values, QString* error);
    bool sendRaw(const QString& name, const QByteArray& body);
    // The configured answer, with what the request decides (the login's outcome).
    erpFieldValues answerFor(const QString& service, const erpFieldValues& request);
    void close();

    erpShared* m_shared;
    qintptr m_descriptor;
    int m_number;
    const std::atomic<bool>* m_stop;
    std::unique_ptr<QTcpSocket> m_socket;
    s3ServiceEndpoint m_ep{s3CallNesting::ServerSide};
    pakChannel m_channel;
    QString m_user;
    QString m_clientDir;
    // The language letter the client logged in with (its "sprachePC").
    QString m_language;
    QString m_passnr;
    // Why the connection ended early, for the log.
    QString m_error;
    // The record screens and selections that commands open.
    std::unique_ptr<erpScreens> m_screens;
};
