/*
 * Talks to a daemon over an already open socket in a binary request and answer protocol: first a
 * login, then the start of a program. buildRequest lays out big-endian 32-bit numbers and counted
 * strings, sendRequest sends them, and receiveAnswer reads a fixed header and then as much text as
 * the header announces. Both steps share one socket, so an answer has to be read before the next
 * request goes out. Outcomes reach the caller as a bool and a text for the user.
 */
#include <network/vyxdclient.h>

#include <socket/socket.h>

#include <core/s3assert.h>
#include <core/s3envvar.h>
#include <core/s3messagedictionary.h>
#include <core/s3servercharset.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>

namespace {
std::atomic<int> g_answerTimeoutMs{20000};

bool traceOn()
{
    return glob::testFlags()->contains(104) || glob::testFlags()->contains(314);
}

// The caller builds the text even when tracing is off; sendRequest therefore asks traceOn itself
// before it joins its lists.
void trace(const char* function, const s3String& text)
{
    if (traceOn())
        s3TestausProxy::instance()->write(s3String(QString::fromLatin1(function)) + text);
}

void appendInt(QByteArray& bytes, qint32 value)
{
    char b[4];
    qToBigEndian<qint32>(value, b);
    bytes.append(b, 4);
}

// The total counts every byte so far, the version and the length field included. Below 8 bytes the
// field does not exist yet and nothing is written.
void updateLength(QByteArray& bytes)
{
    if (bytes.size() >= 8)
        qToBigEndian<qint32>(bytes.size(), bytes.data() + 4);
}

// The length counts encoded bytes, not characters, and includes the closing zero: a text of two
// one-byte characters is sent as 3, the two bytes and a zero. An empty text is sent as 1 and a
// zero.
void appendString(QByteArray& bytes, const s3String& text)
{
    const QByteArray code = s3ToServerCharset(text);
    appendInt(bytes, code.size() + 1);
    updateLength(bytes);
    bytes.append(code);
    bytes.append('\0');
    updateLength(bytes);
}

// The number of entries comes first, so an empty list is just a zero count.
void appendList(QByteArray& bytes, const QStringList& list)
{
    appendInt(bytes, list.size());
    updateLength(bytes);
    for (const QString& s : list)
        appendString(bytes, s3String(s));
}

// Reads exactly `size` bytes unless the peer stops; returns the count read.
int receiveExactly(QTcpSocket* socket, char* buffer, int size, int timeoutMs)
{
    int got = 0;
    while (got < size) {
        const int n = so_receive(socket, buffer + got, size - got, size - got, timeoutMs);
        if (n <= 0)
            break;
        got += n;
        // got - n is the count before this call, so the right side is what was asked for. Asked
        // for 16 and given 10, the loop ends with 10 instead of waiting a second timeout.
        if (n < size - (got - n))
            break; // timed out after part of the data
    }
    return got;
}
// Bytes of a peer that is no daemon, as escapeNonPrintable shows a text: each
// byte by itself, so that no byte is lost to a decoding. Printable ASCII, tab,
// line feed and carriage return stay; any other byte, 0x80 and above too, is
// a backslash and its value in three digits.
s3String escapedBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed. The three
        // digits are decimal: 0x1b is shown as \027 and 0xff as \255.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\n' || byte == '\r')
            text += QLatin1Char(c);
        else
            text += QLatin1Char('\\') + QString::number(byte).rightJustified(3, QLatin1Char('0'));
    }
    return text;
}

// Message 3756 and the bytes that came, every one of them shown: zero bytes and
// other unprintable ones escaped.
s3String receivedBytesText(const QByteArray& bytes)
{
    return s3Literal("%1\n%2").arg(s3GetMessageText(3756), escapedBytes(bytes));
}
} // namespace

// The socket is borrowed: only the pointer is kept, so the socket must outlive this object.
vyxdClient::vyxdClient(QTcpSocket* socket) : m_socket(socket)
{
    ASSERT(1111, socket != nullptr, s3Literal("socket != nullptr"));
}

void vyxdClient::setAnswerTimeoutMs(int ms) { g_answerTimeoutMs = ms; }
int vyxdClient::answerTimeoutMs() { return g_answerTimeoutMs; }

// Order on the wire: version, total length, request id, two zero numbers, client directory,
// environment, arguments. With an empty directory and empty lists that is 20 + 5 + 4 + 4 = 33
// bytes, and 33 stands in the length field.
QByteArray vyxdClient::buildRequest(int requestId, const QStringList& argv, const QStringList& envv,
                                    const s3String& clientDirectory)
{
    QByteArray bytes;
    appendInt(bytes, Version);
    // Holds the place of the total length; every later updateLength overwrites it.
    appendInt(bytes, 0);
    updateLength(bytes);
    appendInt(bytes, requestId);
    updateLength(bytes);
    appendInt(bytes, 0);
    updateLength(bytes);
    appendInt(bytes, 0);
    updateLength(bytes);
    appendString(bytes, clientDirectory);
    // The environment goes before the arguments, the reverse of the parameter order.
    appendList(bytes, envv);
    appendList(bytes, argv);
    return bytes;
}

void vyxdClient::sendRequest(int requestId, const QStringList& argv, const QStringList& envv,
                             const s3String& clientDirectory)
{
    if (traceOn()) {
        // The password of a login never reaches the trace.
        QStringList shown = argv;
        // login passes the name and then the password, so index 1 is the password. Whoever changes
        // that order must change this line too.
        if (requestId == RequestLogin && shown.size() >= 2)
            shown.removeAt(1);
        trace("vyxdClient::sendRequest",
              s3Literal("(requestId=%1, argv='%2', envv='%3', clientDirectory=%4)")
                  .arg(requestId)
                  .arg(shown.join(QLatin1Char(' ')), envv.join(QLatin1Char(' ')), clientDirectory));
    }
    so_send_bytearray(m_socket, buildRequest(requestId, argv, envv, clientDirectory));
}

// The header is four big-endian numbers: version, size of the text that follows, error code and
// one more that is only traced. On a short read version and size stay 0, and headerText still
// holds the bytes that came, so that receiveAnswer can show them.
int vyxdClient::receiveAnswerHeader(int& version, int& size, QByteArray& headerText)
{
    version = 0;
    size = 0;
    char head[HeaderSize];
    const int got = receiveExactly(m_socket, head, HeaderSize, g_answerTimeoutMs);
    headerText = QByteArray(head, qMax(got, 0));
    if (got < HeaderSize) {
        trace("vyxdClient::receiveAnswerHeader",
              s3Literal("() ERROR rdlen=%1 sizeAnswerHeader=%2 answerHeaderText='%3'")
                  .arg(got)
                  .arg(int(HeaderSize))
                  .arg(escapedBytes(headerText)));
        return -2;
    }
    version = qFromBigEndian<qint32>(head);
    size = qFromBigEndian<qint32>(head + 4);
    const int errorCode = qFromBigEndian<qint32>(head + 8);
    const int weiter = qFromBigEndian<qint32>(head + 12);
    trace("vyxdClient::receiveAnswerHeader",
          s3Literal("() receivedVyxdVersion=%1 sizeRecvData=%2 errorCode=%3 weiter=%4")
              .arg(version)
              .arg(size)
              .arg(errorCode)
              .arg(weiter));
    return errorCode;
}

// True only for error code 0. A refusal by the daemon leaves its words in answerText and errorText
// empty, whereas a broken or foreign answer fills errorText; login relies on that difference.
bool vyxdClient::receiveAnswer(s3String& answerText, s3String& errorText)
{
    answerText.clear();
    errorText.clear();
    int version = 0;
    int size = 0;
    QByteArray headerText;
    int errorCode = receiveAnswerHeader(version, size, headerText);
    // A peer with another protocol fails here: an answer beginning with "HTTP" gives the version
    // 0x48545450, not 4.
    if (version == Version && errorCode != -2) {
        QByteArray data;
        // With a size of zero or below no text is read, and the error code alone decides.
        if (size > 0) {
            // A daemon answer is a short text: a huge size is no daemon speaking.
            if (size > 16 * 1024 * 1024) {
                errorCode = -2;
            } else {
                data.resize(size);
                const int got = receiveExactly(m_socket, data.data(), size, g_answerTimeoutMs);
                if (got < size)
                    errorCode = -2;
                // Cuts off the part that never arrived, since resize leaves new bytes
                // uninitialized and they would end up in the texts below.
                data.resize(qMax(got, 0));
            }
        }
        if (errorCode == -2) {
            errorText = s3SocketLastErrorText();
            // A short answer that broke no socket call still says what came.
            if (errorText.isEmpty())
                errorText = receivedBytesText(headerText + data);
        }
        // The text ends at the first zero byte, or at the end of the data when there is none.
        const int nul = data.indexOf('\0');
        answerText = s3FromServerCharset(data.constData(), nul >= 0 ? nul : data.size());
        trace("vyxdClient::receiveAnswer", s3Literal("() bytesRead=%1 sizeRecvData=%2 answer='%3'")
                                               .arg(data.size())
                                               .arg(size)
                                               .arg(answerText));
        return errorCode == 0;
    }
    char more[200];
    int got = 0;
    // One more read, of at most 200 bytes and with a timeout of one second, collects what else the
    // peer said for the error text. Bytes already buffered are taken even after the peer has
    // disconnected.
    if (m_socket->state() == QAbstractSocket::ConnectedState || m_socket->bytesAvailable() > 0)
        got = qMax(0, so_receive(m_socket, more, int(sizeof more), 1, 1000));
    if (headerText.isEmpty() && got == 0)
        errorText = s3GetMessageText(10387);
    else
        errorText = receivedBytesText(headerText + QByteArray(more, got));
    trace("vyxdClient::receiveAnswer", s3Literal("() bytesRead=%1 socketErrorString=%2")
                                           .arg(headerText.size() + got)
                                           .arg(s3SocketLastErrorText()));
    return false;
}

// The daemon may answer in lines: a plain text, a message number and a value for that message.
// "Denied\n4711\n3" gives message 4711 with %d replaced by 3. Without a positive number in the
// second line the answer is returned unchanged.
s3String vyxdInterpretLoginAnswer(const s3String& answerText)
{
    const QStringList lines = answerText.split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return answerText;
    bool ok = false;
    const int number = lines.at(1).toInt(&ok);
    if (!ok || number <= 0)
        return answerText;
    s3String message = s3GetMessageText(number);
    if (message.isEmpty())
        return s3String(lines.at(0));
    // A message of the form "*** 4711 ***" counts as missing from the dictionary; the daemon's own
    // first line is then shown with that mark below it.
    const s3String missing = s3Literal("*** %1 ***").arg(number);
    if (message == missing)
        return s3String(lines.at(0) + QLatin1String("\n\n") + missing);
    if (lines.size() >= 3) {
        bool numeric = false;
        const int value = lines.at(2).toInt(&numeric);
        // Replaces every %d; a third line that is no number leaves the message as it is.
        if (numeric)
            message.replace(QLatin1String("%d"), QString::number(value));
    }
    return message;
}

bool vyxdClient::login(const s3String& loginName, const s3String& password, s3String& resultText)
{
    QStringList argv;
    if (loginName.isEmpty())
        argv << QString() << QString();
    else
        argv << loginName << password;
    sendRequest(RequestLogin, argv, QStringList(), s3String());
    s3String answer;
    s3String error;
    const bool ok = receiveAnswer(answer, error);
    // The exchange itself failed, so there is no daemon answer to interpret.
    if (!error.isEmpty()) {
        resultText = vyxdErrorText(error);
        return false;
    }
    resultText = vyxdInterpretLoginAnswer(answer);
    // A refusal is put under message 3556; after a successful login the daemon's text is passed on
    // without it.
    if (!ok)
        resultText = vyxdErrorText(resultText);
    return ok;
}

bool vyxdClient::startProgram(const s3String& clientDirectory, s3String& resultText)
{
    s3String display = s3EnvVar(s3Literal("DISPLAY"));
    // The program runs on the server, where a local display name would mean the server's own
    // screen.
    vyxdAdjustDisplay(display);
    QStringList envv;
    envv << QLatin1String("HOST_MANDANTDIR=") + m_socket->peerName()
         << QLatin1String("DIR_MANDANTDIR=") + clientDirectory;
    // Without a display the variable is left out rather than sent empty.
    if (!display.isEmpty())
        envv << QLatin1String("DISPLAY=") + display;
    sendRequest(RequestStart, QStringList() << QLatin1String("duvide") << QLatin1String("-x"), envv,
                clientDirectory);
    s3String answer;
    s3String error;
    const bool ok = receiveAnswer(answer, error);
    // Error and answer can both be present, for instance when the text broke off halfway; both are
    // shown, the error first.
    resultText = error;
    if (!answer.isEmpty()) {
        if (!resultText.isEmpty())
            resultText += QLatin1Char('\n');
        resultText += answer;
    }
    // A refusal without a word still tells the user who refused.
    if (!ok && resultText.isEmpty())
        resultText = vyxdErrorText(s3String());
    return ok;
}

// The start request is sent only after a successful login. On success resultText keeps the login's
// text and that of the start is dropped; on failure it holds the text of the step that failed.
bool vyxdClient::loginAndStart(const s3String& loginName, const s3String& password,
                               const s3String& clientDirectory, s3String& resultText)
{
    if (!login(loginName, password, resultText))
        return false;
    s3String startText;
    if (startProgram(clientDirectory, startText))
        return true;
    resultText = startText;
    return false;
}

s3String vyxdErrorText(const s3String& detail)
{
    s3String text = s3GetMessageText(3556);
    if (!detail.isEmpty())
        text += s3Literal("\n\n") + detail;
    return text;
}

// On a computer named pc1, ":0" becomes "pc1:0" and "localhost:10.0" becomes "pc1:10.0", while
// "other:0" stays. A text without a colon is left alone.
void vyxdAdjustDisplay(s3String& display)
{
    const QString host = QHostInfo::localHostName();
    if (display.size() > 1 && display.at(0) == QLatin1Char(':') && display.at(1).isDigit())
        display.prepend(host);
    // The last colon separates host and display number, so "::1:0" yields the host "::1", which is
    // recognized as local below.
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString hostPart = display.left(colon);
    // A host part that is a name and no address gives a null address, so only the two name
    // comparisons can match it.
    const QHostAddress address(hostPart);
    if (hostPart == QLatin1String("localhost") || hostPart == QLatin1String("unix") ||
        (!address.isNull() && (address == QHostAddress(QHostAddress::LocalHost) ||
                               address == QHostAddress(QHostAddress::LocalHostIPv6))))
        display.replace(0, colon, host);
}
