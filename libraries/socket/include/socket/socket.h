#pragma once

// Socket transport to the ERP server: TCP or TLS with peer verification and
// keep-alive, blocking byte input and output in the calling (socket) thread, and
// the texts of a failed connect or a broken connection. Trace flag 102.

#include <core/s3string.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QtGlobal>

class QSslCertificate;
class QSslError;
class QTcpSocket;

// Connected socket (for TLS: encrypted, server certificate verified against the
// host name) with keep-alive on, or null with errorText set. The wait (at most
// 20000 ms) runs in a local event loop: a quit of the calling thread ends it at once.
QTcpSocket* s3SocketCreate(const s3String& hostName, quint16 port, bool useSsl, s3String& errorText);
// Disconnects (up to 20000 ms), frees the socket and nulls the pointer; null is left alone.
void s3SocketDelete(QTcpSocket*& socket);
void s3SetSocketOptionKeepAlive(QTcpSocket* socket);
// TCP_NODELAY: every message and acknowledgement leaves at once instead of
// waiting for the peer's delayed acknowledgement of the one before.
void s3SetSocketOptionLowDelay(QTcpSocket* socket);

// Adds the certificate authorities of a PEM file to those every TLS connect
// trusts (the client's "sslCaCertificates" setting): the server connections
// and Qt's default for every other TLS connection; an empty path drops them.
// False with errorText when the file holds no certificate.
bool s3SocketSetCaCertificatesFile(const s3String& pemFile, s3String* errorText = nullptr);

// The authorities the "sslCaCertificates" setting added, without the system's.
QList<QSslCertificate> s3SocketAddedCaCertificates();
// Whether a certificate chain (the server's first) that a TLS library of its
// own (the web engine's) refused as issued by an unknown authority is one the
// "sslCaCertificates" setting makes trusted: it verifies for `host` against
// Qt's authorities (the system's and the setting's), and one of its
// certificates is one of the setting's authorities or issued by one. When it
// is not, `why` gets the reasons in plain words.
bool s3SocketAddedCaTrusts(const QList<QSslCertificate>& chain, const s3String& host, s3String* why = nullptr);

// Why a TLS handshake with `host` failed, in plain words, one line per reason:
// a certificate no trusted authority issued, one for another host name, one
// expired or not valid yet; any other fault in the TLS library's words.
s3String s3TlsErrorsText(const s3String& host, const QList<QSslError>& errors);

// A plain TCP socket is written and read on its descriptor (one system call per
// send, a wait and a read per receive); TLS goes through the socket. A send that
// cannot go on for timeoutMs (0: no bound) because the peer reads nothing fails.
bool so_send(QTcpSocket* socket, const char* buffer, int bufLen, int timeoutMs = 0);
bool so_send_bytearray(QTcpSocket* socket, const QByteArray& bytes);
bool so_send_string(QTcpSocket* socket, const char* text);
bool so_send_char(QTcpSocket* socket, char c);
// Reads at least `atleast` and at most `valsize` bytes; waits in steps of 500 ms.
// Returns the count read, 0 when the connection was lost (or nothing came within
// timeoutMs), 1 to atleast-1 when timeoutMs passed after part of the data, -1 on a
// read error. timeoutMs bounds the whole call, however the bytes trickle in;
// 0 waits without limit.
int so_receive(QTcpSocket* socket, char* buffer, int valsize, int atleast, int timeoutMs);
bool so_receive_bytearray(QTcpSocket* socket, QByteArray& bytes);
// Waits until data can be read, the peer has gone or timeoutMs passed (0: no
// bound); false only when the time passed (or the socket is no longer open).
bool so_wait_for_data(QTcpSocket* socket, int timeoutMs);
bool so_receive_char(QTcpSocket* socket, char& c);

// A bound on every wait of the socket calls of this thread, over the timeouts
// they are given: the connection set-up and the login as a whole. A call whose
// wait reaches it behaves as if its own time had passed. Forever (the default)
// sets no bound.
void so_setThreadDeadline(QDeadlineTimer deadline);
QDeadlineTimer so_threadDeadline();

// Why a connection failed, as the user hears it: the dictionary number of one
// plain reason. The protocol's own wording of the fault goes to the trace.
enum s3LossReason {
    s3LossNone = 0,
    s3LossUnreadable = 10423,    // a message that cannot be read
    s3LossTooSlow = 10424,       // silent or trickling too long
    s3LossTooLarge = 10425,      // a message past what the client accepts
    s3LossTooManyValues = 10459, // values that need more memory than one message may take
    s3LossClosed = 11100,        // the server closed its end
    s3LossDropped = 11101,       // the connection broke off (reset, network)
};

// The text for a broken connection: message 3548 and the last socket error text.
s3String s3SocketErrorText();
s3String s3SocketLastErrorText();
