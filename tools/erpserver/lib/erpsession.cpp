/*
 * Plays the server's side of one client connection, from the accepted socket to its close. run()
 * takes the set-up stages in a fixed order (socket, daemon login and program start, handshake,
 * communicationInit) and then either plays the scenario's steps for this connection number or
 * serves requests until the client leaves. Messages go through m_channel, which frames them on the
 * socket, and m_ep, which holds the packet and checks whose turn it is. A stage that fails usually
 * leaves its reason in m_error, which run() logs at the end. m_shared is used by other sessions at
 * the same time.
 */
#include "erpsession.h"

#include <QDir>
#include <QFileInfo>

#include "erpdaemonrequest.h"
#include "erpserver.h"
#include "erpservices.h"

#include <socket/so_vpk.h>
#include <socket/socket.h>

#include <core/s3servercharset.h>

#include <QSslSocket>
#include <QtEndian>

#include <exception>

namespace {
// MaxLine counts the bytes before the newline. ReadTimeoutMs applies to each single read and also
// serves as the channel's stall timeout.
enum {
    DaemonVersion = 4,
    LoginRequest = 13,
    StartRequest = 8,
    ReadTimeoutMs = 30000,
    MaxLine = 2999,
};

// Writes big-endian whatever the host's order is: 4 becomes the bytes 00 00 00 04.
void appendInt32(QByteArray* bytes, qint32 value)
{
    uchar b[4];
    qToBigEndian(value, b);
    bytes->append(reinterpret_cast<const char*>(b), 4);
}

// Both names log in the same way; they are also the only requests served while the session has no
// user.
bool isLogin(const QString& service)
{
    return service == QLatin1String("anwendungInit") || service == QLatin1String("anwendungInit_v4");
}

} // namespace

// Made to be put in front of a file name: "E" gives "E/", while "D" and an empty language give
// nothing and so stay in the main folder.
QString languageDirOf(const QString& language)
{
    return language.isEmpty() || language == QLatin1String("D") ? QString() : language + QLatin1Char('/');
}

namespace {
} // namespace

// Only stores its arguments. The socket is created in open(), so that it belongs to the thread
// that calls run(). shared and stop are plain pointers and must outlive the session.
erpSession::erpSession(erpShared* shared, qintptr descriptor, int number, const std::atomic<bool>* stop)
    : m_shared(shared), m_descriptor(descriptor), m_number(number), m_stop(stop)
{
}

erpSession::~erpSession() = default;

void erpSession::run()
{
    // Held for the whole session: the steps point into it.
    const std::shared_ptr<const erpScenario> scenario = m_shared->scenario();
    // Stays null without a scenario, or when the scenario has no steps for this connection number;
    // the connection is then served from the configuration.
    const QVector<erpStep>* steps = nullptr;
    if (scenario) {
        auto it = scenario->connections.constFind(m_number);
        if (it != scenario->connections.constEnd())
            steps = &it.value();
    }
    try {
        // Each stage reads what the client sends after the one before, so the order is fixed and
        // the first failure skips the rest.
        if (open() && daemon() && handshake() && communicationInit()) {
            if (steps)
                runScript(*steps);
            else
                serve();
        } else if (steps && !stopping()) {
            // Without the test for stopping, a connection cut by the server's own stop would count
            // as a scenario failure.
            m_shared->fail(m_number, QStringLiteral("the set-up failed: %1").arg(m_error));
        }
    } catch (const std::exception& e) {
        // A fault in serving one client ends that connection, never the server.
        m_shared->log(m_number, QStringLiteral("connection dropped: %1").arg(QString::fromUtf8(e.what())));
        if (steps)
            m_shared->fail(m_number, QStringLiteral("internal error: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!m_error.isEmpty())
        m_shared->log(m_number, QStringLiteral("connection dropped: %1").arg(m_error));
    close();
    // Reported for every scripted connection, also after a failure, since the scenario's end is
    // awaited until each one has ended. It comes last, when the socket is already closed.
    if (steps)
        m_shared->scriptDone(m_number);
}

bool erpSession::open()
{
    if (m_shared->useTls) {
        auto* ssl = new QSslSocket;
        // m_socket takes ownership at once, so the early returns below need no clean-up; ssl is
        // kept for the calls only QSslSocket has.
        m_socket.reset(ssl);
        if (!ssl->setSocketDescriptor(m_descriptor)) {
            m_error = ssl->errorString();
            return false;
        }
        s3SetSocketOptionLowDelay(ssl);
        ssl->setLocalCertificate(m_shared->certificate);
        ssl->setPrivateKey(m_shared->key);
        ssl->startServerEncryption();
        // Blocks for at most 15 seconds. Nothing of the protocol is read before encryption stands.
        if (!ssl->waitForEncrypted(15000)) {
            m_error = QStringLiteral("TLS handshake failed: %1").arg(ssl->errorString());
            return false;
        }
    } else {
        m_socket.reset(new QTcpSocket);
        if (!m_socket->setSocketDescriptor(m_descriptor)) {
            m_error = m_socket->errorString();
            return false;
        }
        s3SetSocketOptionLowDelay(m_socket.get());
    }
    // The channel only borrows the socket, which m_socket must keep alive as long as messages are
    // exchanged.
    m_channel.socket = m_socket.get();
    m_channel.stallTimeoutMs = ReadTimeoutMs;
    m_ep.setConnected(true);
    m_shared->log(m_number, QStringLiteral("connected from %1").arg(m_socket->peerAddress().toString()));
    return true;
}

// Succeeds only with exactly count bytes. The array is resized beforehand, so after a failure its
// content must not be used.
bool erpSession::readBytes(QByteArray* bytes, int count)
{
    bytes->resize(count);
    // A daemon request may have an empty body; that must not wait for data.
    if (count == 0)
        return true;
    return so_receive(m_socket.get(), bytes->data(), count, count, ReadTimeoutMs) == count;
}

bool erpSession::readDaemonRequest(erpDaemonRequest* request)
{
    QByteArray head, body;
    if (!readBytes(&head, erpDaemonRequest::HeadSize)) {
        m_error = QStringLiteral("no complete daemon request");
        return false;
    }
    // The head has a fixed size and tells how many body bytes follow; a negative size marks a head
    // that is no daemon request.
    const int size = erpDaemonRequest::bodySize(head);
    if (size < 0) {
        m_error = QStringLiteral("not a daemon request");
        return false;
    }
    if (!readBytes(&body, size) || !request->parse(head, body)) {
        m_error = QStringLiteral("malformed daemon request");
        return false;
    }
    return true;
}

// The answer is four big-endian numbers (version, text length, error code, zero) and then the
// text. The length includes the closing zero byte: "unknown program" has 15 characters, so the
// length is 16 and the whole answer 32 bytes. An empty text has length 0 and no zero byte.
void erpSession::sendDaemonAnswer(int errorCode, const QString& text)
{
    QByteArray textBytes = s3ToServerCharset(text);
    if (!textBytes.isEmpty())
        textBytes.append('\0');
    QByteArray answer;
    appendInt32(&answer, DaemonVersion);
    appendInt32(&answer, textBytes.size());
    appendInt32(&answer, errorCode);
    appendInt32(&answer, 0);
    answer += textBytes;
    so_send_bytearray(m_socket.get(), answer);
}

// Expects exactly two requests, the login and then the program start, and answers each before
// reading the next.
bool erpSession::daemon()
{
    erpDaemonRequest login;
    if (!readDaemonRequest(&login))
        return false;
    if (login.id != LoginRequest || login.args.size() != 2) {
        sendDaemonAnswer(1, QStringLiteral("login expected\n"));
        m_error = QStringLiteral("daemon request %1 where the login belongs").arg(login.id);
        return false;
    }
    // Two empty texts: a login with a one-time password, which the application
    // login checks; until then the connection serves nothing else.
    const bool oneTime = login.args[0].isEmpty() && login.args[1].isEmpty();
    // The password stays in this frame only as long as the check needs it.
    if (!oneTime && (login.args[0].isEmpty() || !m_shared->users.verify(login.args[0], login.args[1]))) {
        // A dictionary number only when one is configured (0: none).
        const int message = m_shared->config.refusedMessage;
        sendDaemonAnswer(1, message > 0 ? QStringLiteral("Anmeldung abgelehnt\n%1\n").arg(message)
                                        : QStringLiteral("Anmeldung abgelehnt\n"));
        m_error = QStringLiteral("login of \"%1\" refused").arg(login.args[0]);
        return false;
    }
    // Empty for a one-time login. An empty m_user is what marks the session as not logged in until
    // answerFor finds the owner.
    m_user = login.args[0];
    sendDaemonAnswer(0, m_shared->config.loginNotice);

    erpDaemonRequest start;
    if (!readDaemonRequest(&start))
        return false;
    // value(0) gives an empty text when the argument is missing, so such a request is refused like
    // a wrong program name.
    if (start.id != StartRequest || start.args.value(0) != QLatin1String("duvide")) {
        sendDaemonAnswer(1, QStringLiteral("unknown program"));
        m_error = QStringLiteral("daemon request %1 is no start of the server program").arg(start.id);
        return false;
    }
    m_clientDir = start.clientDir;
    sendDaemonAnswer(0, QString());
    m_shared->log(m_number, QStringLiteral("user \"%1\" logged in, client directory \"%2\"").arg(m_user, m_clientDir));
    return true;
}

// Reads byte by byte so that nothing behind the newline is taken from the socket: the handshake
// goes on with fixed-length fields that readBytes must still find there.
bool erpSession::readLine(QByteArray* line)
{
    line->clear();
    char c = 0;
    while (true) {
        if (so_receive(m_socket.get(), &c, 1, 1, ReadTimeoutMs) != 1) {
            m_error = QStringLiteral("handshake line did not end");
            return false;
        }
        if (c == '\n')
            break;
        // A line of 2999 bytes followed by its newline is accepted; one more byte before the
        // newline ends the connection.
        if (line->size() >= MaxLine) {
            m_error = QStringLiteral("handshake line too long");
            return false;
        }
        line->append(c);
    }
    // Accepts lines ended by CR LF as well; only one CR is removed.
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

// A strict exchange in turns: application id, a line that is echoed, "XXX", one character each
// way, the ERP id and the version. A step moved or left out would leave both sides waiting or
// reading the wrong bytes.
bool erpSession::handshake()
{
    const erpConfig& cfg = m_shared->config;
    QByteArray line;
    if (!readLine(&line))
        return false;
    // Sent before the comparison, so the client receives the server's id even when the ids differ.
    // The ERP id and the version below are handled the same way.
    so_send_bytearray(m_socket.get(), s3ToServerCharset(cfg.applicationId) + '\n');
    if (s3FromServerCharset(line.constData(), line.size()) != cfg.applicationId) {
        m_error = QStringLiteral("wrong application id");
        return false;
    }
    if (!readLine(&line))
        return false;
    so_send_bytearray(m_socket.get(), line + '\n');
    if (!readLine(&line))
        return false;
    if (line != "XXX") {
        so_send_bytearray(m_socket.get(), "handshake out of order\n");
        m_error = QStringLiteral("handshake out of order");
        return false;
    }
    so_send_bytearray(m_socket.get(), "\n");
    QByteArray bytes;
    if (!readBytes(&bytes, 1) || bytes != "C") {
        m_error = QStringLiteral("no client id character");
        return false;
    }
    so_send_char(m_socket.get(), 'S');
    const QByteArray erpId = cfg.erpId.toUtf8();
    // The id has no terminator; the length of the server's own id decides how many bytes are read.
    if (!readBytes(&bytes, erpId.size()))
        return false;
    so_send_bytearray(m_socket.get(), erpId);
    if (bytes != erpId) {
        m_error = QStringLiteral("wrong ERP id");
        return false;
    }
    const QByteArray version = cfg.version.toUtf8();
    // The client's version always takes 30 bytes. With the last 18 compared below, the first 12
    // may differ.
    if (!readBytes(&bytes, 30)) {
        m_error = QStringLiteral("no client version");
        return false;
    }
    so_send_bytearray(m_socket.get(), version);
    // Only the protocol tail must match; the version numbers may differ.
    if (bytes.right(18) != version.right(18)) {
        m_error = QStringLiteral("client version \"%1\" does not fit").arg(QString::fromUtf8(bytes));
        return false;
    }
    return true;
}

// Returns 1 for a message, 0 when the client has closed and -1 for an error. After 1 the body is
// still unread in the endpoint's packet, and the caller has to read it by the service's name.
int erpSession::receive(QString* name)
{
    pakReceived r = pak_init_recv(&m_channel, &m_ep.packet());
    if (r.done())
        r = pak_recv(&m_channel, &m_ep.packet());
    if (!r.done()) {
        if (!m_channel.errorText.isEmpty())
            m_error = m_channel.errorText;
        // A close counts as orderly only when the channel reports no error and the socket is no
        // longer connected; a read that ends on a live connection is an error.
        return m_channel.errorText.isEmpty() && m_socket->state() != QAbstractSocket::ConnectedState ? 0 : -1;
    }
    *name = pak_getServiceName(&m_channel);
    m_ep.setServiceName(*name);
    // Checks that this message is allowed at this point of the exchange; one out of turn ends the
    // connection.
    if (!m_ep.noteReceived(*name)) {
        m_error = m_ep.protocolErrorText();
        return -1;
    }
    return 1;
}

// Packs, then notes the turn, then transmits. Values that do not fit fail before the turn is
// noted. The reason goes to *error, not to m_error, so callers that end the connection copy it.
bool erpSession::sendMessage(const QString& service, const erpFieldValues& values, QString* error)
{
    const erpServiceOps* ops = erpServiceOpsFor(service);
    if (!ops) {
        *error = QStringLiteral("\"%1\" is no service").arg(service);
        return false;
    }
    if (!ops->writeServer(&m_ep, values, error))
        return false;
    if (!m_ep.noteSent(service)) {
        *error = m_ep.protocolErrorText();
        return false;
    }
    if (!pak_send(&m_channel, service, &m_ep.packet())) {
        *error = QStringLiteral("sending %1 failed").arg(service);
        return false;
    }
    return true;
}

// Goes past the service table and the field checks, so that a scenario's faults can send names and
// bodies sendMessage would refuse.
bool erpSession::sendRaw(const QString& name, const QByteArray& body)
{
    // It takes the server's turn like any message, so the next step reads.
    m_ep.assertSendRecvOrder(name, true);
    m_ep.resetPacket();
    m_ep.packet().append(body.constData(), body.size());
    return pak_send(&m_channel, name, &m_ep.packet());
}

bool erpSession::communicationInit()
{
    QString name;
    if (receive(&name) != 1 || name != QLatin1String("communicationInit")) {
        // Keeps the more exact reason if receive() has already given one.
        if (m_error.isEmpty())
            m_error = QStringLiteral("no communicationInit");
        return false;
    }
    erpFieldValues request;
    if (!erpServiceOpsFor(name)->readClient(&m_ep, &request)) {
        m_error = m_ep.protocolErrorText();
        return false;
    }
    // toInt gives 0 for a text that is no number, which the range check then refuses. Sizes from
    // 128 to 16777216 bytes are accepted, both ends included.
    const int size = erpFieldValue(request, QStringLiteral("maxPaketSize")).toInt();
    if (size < 128 || size > 16 * 1024 * 1024) {
        m_error = QStringLiteral("maxPaketSize %1 out of range").arg(size);
        return false;
    }
    // Each connection keeps the block size its client announced: clients with
    // different sizes are served side by side.
    m_channel.maxPaketSize = size;
    if (size != pak_getMaxPaketSize())
        m_shared->log(m_number, QStringLiteral("block size %1").arg(size));
    QString error;
    // The client learns the offered services as one text joined by commas, without spaces.
    const erpFieldValues answer{{QStringLiteral("serviceNamesUX"), m_shared->config.offeredServices.join(QLatin1Char(','))}};
    if (!sendMessage(name, answer, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

// Collects the answer's values from the configuration and adds the session's own behind them;
// values are applied in order, so later ones win. It is more than a lookup: a login sets
// m_language and may set m_user and m_passnr, and getOneTimePasswd issues a password.
erpFieldValues erpSession::answerFor(const QString& service, const erpFieldValues& request)
{
    erpFieldValues values = m_shared->config.answers.value(service);
    // A value that names the web pages while none are served is left empty;
    // pages of the client's language are in its folder, as the layouts are.
    const QString webBase = m_shared->webBase();
    // A login brings its language along, and m_language is not set from it until further down.
    const QString language = isLogin(service) ? erpFieldValue(request, QStringLiteral("sprachePC")) : m_language;
    for (auto& value : values) {
        value.second.replace(QLatin1String("{languageDir}"), languageDirOf(language));
        if (value.second.contains(QLatin1String("{webBase}")))
            value.second = webBase.isEmpty() ? QString() : value.second.replace(QLatin1String("{webBase}"), webBase);
    }
    if (service == QLatin1String("getOneTimePasswd") && !m_user.isEmpty())
        values.append(qMakePair(QStringLiteral("einmalPasswd"), m_shared->issueOneTimePassword(m_user)));
    if (!isLogin(service))
        return values;
    m_language = erpFieldValue(request, QStringLiteral("sprachePC"));
    QString user = erpFieldValue(request, QStringLiteral("userName"));
    const QString credential = erpFieldValue(request, QStringLiteral("passwdnr"));
    bool ok = false;
    if (m_user.isEmpty()) {
        // Only a one-time password identifies the user of a nameless daemon
        // login, and on the session's later connections its password number.
        QString owner;
        const QString token = erpFieldValue(request, QString::fromLatin1(erpAccessTokenField));
        // The provider is asked only when the request names no user, is marked as OAuth2 and
        // carries a token, and the server has a check set.
        if (user.isEmpty() && erpFieldValue(request, QStringLiteral("isOauth2")) == QLatin1String("true") && !token.isEmpty() && m_shared->ssoUser)
            owner = m_shared->ssoUser(token);
        if (user.isEmpty() && owner.isEmpty()) {
            // Taking a one-time password uses it up, so it works for one login only; a password
            // number is tried after it. A request that names a user reaches neither and is
            // refused.
            owner = m_shared->takeOneTimePassword(credential);
            if (owner.isEmpty())
                owner = m_shared->passnrUser(credential);
        }
        ok = !owner.isEmpty();
        if (ok) {
            m_user = owner;
            user = owner;
        }
    } else {
        // The application login must name the daemon login's user. The password number is tried
        // first, so the password is checked only when the number is not valid.
        ok = user == m_user && (m_shared->passnrValid(user, credential) || m_shared->users.verify(user, credential));
    }
    // ok is tested first, so only a login that would have succeeded uses up one of the refusals a
    // test has ordered.
    if (ok && m_shared->takeLoginRefusal())
        ok = false;
    values.append(qMakePair(QStringLiteral("angemeldet"), erpFieldText(ok)));
    if (!ok) {
        // The refusal speaks the client's language, as the rest of the session does.
        values.append(qMakePair(QStringLiteral("errMsg"), m_language == QLatin1String("D")
                                                              ? QStringLiteral("Benutzer oder Kennwort falsch")
                                                              : QStringLiteral("Wrong user name or password")));
        m_shared->log(m_number, QStringLiteral("application login of \"%1\" refused").arg(user));
        return values;
    }
    // A sign set in the configuration is kept; otherwise the user name in capitals is used, "anna"
    // giving "ANNA".
    if (erpFieldValue(values, QStringLiteral("benutzerZeichen")).isEmpty())
        values.append(qMakePair(QStringLiteral("benutzerZeichen"), user.toUpper()));
    // The session's later connections send this number in place of the password.
    if (m_passnr.isEmpty())
        m_passnr = m_shared->passnrValid(user, credential) ? credential : m_shared->issuePassnr(user);
    // A client that logged in with a valid number gets the same one back; otherwise a new one was
    // issued. Repeated logins in this session keep the first.
    values.append(qMakePair(QStringLiteral("passnr"), m_passnr));
    values.append(qMakePair(QStringLiteral("aufruferNummer"), QString::number(m_number)));
    return values;
}

// Ends when the client closes, when reading fails or when a request cannot be served; a request
// refused with a text keeps the loop going.
void erpSession::serve()
{
    while (true) {
        QString name;
        const int r = receive(&name);
        if (r <= 0 || !serveRequest(name))
            return;
    }
}

// Serves the request that receive() has just named, reading its body from the packet. False means
// the connection must end, with the reason in m_error; a refusal the user can read is an ordinary
// answer and returns true.
bool erpSession::serveRequest(const QString& name)
{
    const erpServiceOps* ops = erpServiceOpsFor(name);
    if (!ops || !ops->clientToServer) {
        m_error = QStringLiteral("\"%1\" is no client request").arg(name);
        return false;
    }
    // Until a one-time login has found its user, only the login itself is let through.
    if (m_user.isEmpty() && !isLogin(name)) {
        m_error = QStringLiteral("\"%1\" before the login of a one-time password").arg(name);
        return false;
    }
    erpFieldValues request;
    if (!ops->readClient(&m_ep, &request)) {
        m_error = m_ep.protocolErrorText();
        return false;
    }
    QString error;
    if (name == QLatin1String("komInterpret")) {
        // Created by the first command and kept for the session. The screens exchange their
        // messages through this session, which is their wire.
        if (!m_screens)
            m_screens = std::make_unique<erpScreens>(static_cast<erpWire*>(this));
        // Negative is an error that ends the connection, positive means the screens have dealt
        // with the command, and 0 leaves it to the configuration or the refusal below.
        const int r = m_screens->runCommand(erpFieldValue(request, QStringLiteral("kommando")), &error);
        if (r < 0)
            m_error = error;
        if (r != 0)
            return r > 0;
        // A command the server does not know is refused with a text the clerk
        // reads, unless the configuration answers every command itself.
        if (!m_shared->config.answers.contains(name) && !m_shared->config.steps.contains(name)) {
            const QString command = erpFieldValue(request, QStringLiteral("kommando")).simplified();
            const bool german = m_language.isEmpty() || m_language == QLatin1String("D");
            const QString text = german ? QStringLiteral("Den Befehl \"%1\" kennt dieser Server nicht.")
                                        : QStringLiteral("This server does not know the command \"%1\".");
            m_shared->log(m_number, QStringLiteral("unknown command \"%1\" refused").arg(command));
            // The text shows the command without a leading asterisk: "*abc" appears as "abc".
            const erpFieldValues refused{{QStringLiteral("ok"), QStringLiteral("false")},
                                         {QStringLiteral("errStr"), text.arg(command.startsWith(QLatin1Char('*')) ? command.mid(1) : command)}};
            if (!sendMessage(name, refused, &error)) {
                m_error = error;
                return false;
            }
            return true;
        }
    }
    // Without a configured folder the request falls through to the ordinary answer below.
    if (name == QLatin1String("getUserFile") && !m_shared->config.userFilesFolder.isEmpty()) {
        if (!serveUserFile(request, &error)) {
            m_error = QStringLiteral("%1: %2").arg(name, error);
            return false;
        }
        return true;
    }
    if (name == QLatin1String("showContextHelp") && m_screens) {
        // A screen's own help comes from the screens; the help contents from the steps.
        const int r = m_screens->showHelp(erpFieldValue(request, QStringLiteral("anwKontext")),
                                          erpFieldValue(request, QStringLiteral("type")),
                                          erpFieldValue(request, QStringLiteral("obj")), &error);
        if (r < 0)
            m_error = error;
        // A positive result means the help was shown and the request still needs its empty answer;
        // 0 goes on to the configured steps.
        if (r < 0 || (r > 0 && !sendMessage(name, erpFieldValues(), &m_error)))
            return false;
        if (r > 0)
            return true;
    }
    // Must come before the steps: at a login it sets m_language, which the steps need to choose
    // the language folder. The answer itself goes out only after them.
    erpFieldValues answer = answerFor(name, request);
    if (!runDemoSteps(name, request, &error)) {
        // The client left the steps: the turn is lost, so is the connection.
        m_error = QStringLiteral("%1: %2").arg(name, error);
        return false;
    }
    // Steps can be kept for the service alone or for one context of it. "::" is written as "-", so
    // the context "a::b" is looked up as "service.a-b".
    if (m_shared->config.steps.contains(name) ||
        m_shared->config.steps.contains(name + QLatin1Char('.') +
                                        erpFieldValue(request, QStringLiteral("context")).replace(QLatin1String("::"), QLatin1String("-")))) {
        // The steps carried the request out (where its answer says so at all).
        for (int i = answer.size() - 1; i >= 0; --i)
            if (answer[i].first == QLatin1String("ok"))
                answer.removeAt(i);
        // Added only where the answer has such a field, because an unknown name would make
        // sendMessage fail.
        if (erpServerFieldKnown(name, QStringLiteral("ok")))
            answer.append(qMakePair(QStringLiteral("ok"), QStringLiteral("true")));
    }
    if (!sendMessage(name, answer, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

// Lets the caller have a request served whose name has been received and whose body still lies in
// the packet, and hands over the reason if that fails.
bool erpSession::serveOther(const QString& service, QString* why)
{
    if (serveRequest(service))
        return true;
    *why = m_error;
    return false;
}

// The second half of sendMessage, for a message already packed in the endpoint: it notes the turn
// and transmits.
bool erpSession::sendPacked(const QString& service, QString* why)
{
    if (!m_ep.noteSent(service)) {
        *why = m_ep.protocolErrorText();
        return false;
    }
    if (!pak_send(&m_channel, service, &m_ep.packet())) {
        *why = QStringLiteral("sending %1 failed").arg(service);
        return false;
    }
    return true;
}

// Plays the configured steps between a client's request and its answer. The text is parsed again
// for each request; having no steps counts as success.
bool erpSession::runDemoSteps(const QString& service, const erpFieldValues& request, QString* why)
{
    const QString context = erpFieldValue(request, QStringLiteral("context")).replace(QLatin1String("::"), QLatin1String("-"));
    const erpConfig& config = m_shared->config;
    // Steps for the context win over those for the service alone.
    const QString text = config.steps.value(service + QLatin1Char('.') + context, config.steps.value(service));
    if (text.isEmpty())
        return true;
    erpScenario scenario;
    scenario.folder = config.folder;
    // The steps run inside the client's request: the server has the turn.
    if (!scenario.parse(QStringLiteral("expect %1\n").arg(service) + text, why))
        return false;
    // The text names no connection, so its steps are taken from number 1. The first is the
    // "expect" put in front above, which the client has already fulfilled.
    QVector<erpStep> steps = scenario.connections.value(1);
    steps.removeFirst();
    // Resources go to the folder of the client's language, as the client
    // reads them: German in the main folder, any other language in its own.
    const QString languageDir = languageDirOf(m_language);
    // Each step is copied because its placeholders and path are changed below.
    for (erpStep step : steps) {
        step.path.replace(QLatin1String("{languageDir}"), languageDir);
        for (auto& field : step.fields) {
            field.second.replace(QLatin1String("{languageDir}"), languageDir);
            field.second.replace(QLatin1String("{webBase}"), m_shared->webBase());
        }
        switch (step.kind) {
        case erpStep::Send:
            if (!sendMessage(step.service, step.fields, why))
                return false;
            break;
        case erpStep::Expect: {
            erpFieldValues fields;
            if (!receiveAnswer(step.service, step.fields, &fields, why))
                return false;
            break;
        }
        case erpStep::Transfer: {
            // "first|second": the first file that exists is sent.
            if (erpIsCopyToClient(step.service)) {
                // Relative choices are looked up in the configuration's folder. step.path changes
                // only when one of them exists.
                const QStringList choices = step.path.split(QLatin1Char('|'));
                for (const QString& choice : choices) {
                    const QString candidate = QDir(config.folder).absoluteFilePath(choice);
                    if (QFileInfo::exists(candidate)) {
                        step.path = candidate;
                        break;
                    }
                }
            }
            if (!runTransfer(step, why))
                return false;
            break;
        }
        // Delays, waits, faults and an expected close belong to scripted connections; here they
        // end the request with an error.
        default:
            *why = QStringLiteral("line %1: only send, expect and transfer steps run in a demo request").arg(step.line);
            return false;
        }
    }
    return true;
}

// Plays the steps in order and gives up at the first mismatch, since the turns after it would no
// longer fit. Mismatches go to the shared failures with the step's line in the scenario.
void erpSession::runScript(const QVector<erpStep>& steps)
{
    // The login's fields are kept because its answer is a later step, and answerFor needs the
    // user, credential and language from them.
    erpFieldValues lastLogin;
    bool closed = false;
    for (const erpStep& step : steps) {
        auto mismatch = [&](const QString& text) {
            // A stopping server cuts the connection: what the steps miss then is no mismatch.
            if (stopping())
                return;
            m_shared->fail(m_number, QStringLiteral("line %1: %2").arg(step.line).arg(text));
        };
        QString name, error;
        switch (step.kind) {
        case erpStep::Expect: {
            const int r = receive(&name);
            if (r != 1) {
                mismatch(QStringLiteral("expected %1, but %2").arg(step.service, r == 0 ? QStringLiteral("the client closed") : m_error));
                return;
            }
            // Compared before the body is read: each service has its own layout, so a wrong one
            // could not be read.
            if (name != step.service) {
                mismatch(QStringLiteral("expected %1, got %2").arg(step.service, name));
                return;
            }
            const erpServiceOps* ops = erpServiceOpsFor(name);
            erpFieldValues fields;
            if (!ops->readClient(&m_ep, &fields)) {
                mismatch(QStringLiteral("%1 unreadable: %2").arg(name, m_ep.protocolErrorText()));
                return;
            }
            if (isLogin(name))
                lastLogin = fields;
            const QString wrong = erpFieldMismatch(name, fields, step.fields);
            if (!wrong.isEmpty()) {
                mismatch(wrong);
                return;
            }
            break;
        }
        case erpStep::Send: {
            // A client-to-server service here means the server is answering, so the configured
            // values come first. A request of the server's own starts from the description's
            // defaults.
            erpFieldValues values = erpServiceOpsFor(step.service)->clientToServer
                                        ? answerFor(step.service, isLogin(step.service) ? lastLogin : erpFieldValues())
                                        : erpFieldValues();
            // Placed last, so a value in the scenario overrides the configured one of the same
            // name.
            values += step.fields;
            if (!sendMessage(step.service, values, &error)) {
                mismatch(error);
                return;
            }
            break;
        }
        case erpStep::ExpectClose: {
            const int r = receive(&name);
            // Any result but a message counts as the close, since a client that cuts the
            // connection may show up as an error. m_error is cleared below so that run() does not
            // log it as a drop.
            if (r == 1) {
                mismatch(QStringLiteral("expected the client to close, got %1").arg(name));
                return;
            }
            closed = true;
            m_error.clear();
            break;
        }
        case erpStep::FaultWrongName:
            m_shared->log(m_number, QStringLiteral("fault: sending the unknown name \"%1\"").arg(step.service));
            sendRaw(step.service, QByteArray());
            break;
        case erpStep::FaultMalformed:
            m_shared->log(m_number, QStringLiteral("fault: sending a malformed %1").arg(step.service));
            // A type tag that no value has.
            sendRaw(step.service, QByteArray("\x7f\x7f\x7f\x7f", 4));
            break;
        case erpStep::FaultDrop:
            m_shared->log(m_number, QStringLiteral("fault: dropping the connection"));
            // abort() closes at once and discards data not yet written. Returning here also skips
            // the wait for the client's close at the end.
            m_socket->abort();
            return;
        case erpStep::Delay:
            m_shared->pause(step.milliseconds, m_stop);
            break;
        case erpStep::Await:
            // Waits up to ten minutes. A stopping server also ends the wait with false, which
            // mismatch() then does not report.
            if (!m_shared->awaitRelease(step.service, 600000, m_stop)) {
                mismatch(QStringLiteral("\"%1\" was never released").arg(step.service));
                return;
            }
            break;
        case erpStep::Transfer:
            if (!runTransfer(step, &error)) {
                mismatch(error);
                return;
            }
            break;
        }
    }
    // After the last step the client is expected to send nothing more. One further message is a
    // failure; a close or a read error is not.
    if (!closed) {
        QString name;
        if (receive(&name) == 1)
            m_shared->fail(m_number, QStringLiteral("the scenario has ended, but the client sent %1").arg(name));
    }
    m_error.clear();
}

// Also runs after a failed set-up, when the socket may be missing or already disconnected.
void erpSession::close()
{
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->flush();
        // Gives the last answer time to leave before the disconnect. The loop ends when everything
        // is written or when a wait of two seconds brings no progress.
        while (m_socket->bytesToWrite() > 0 && m_socket->waitForBytesWritten(2000)) {
        }
        m_socket->disconnectFromHost();
        // disconnectFromHost() may finish at once, and then there is nothing to wait for.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(2000);
    }
    m_shared->log(m_number, QStringLiteral("closed"));
}
