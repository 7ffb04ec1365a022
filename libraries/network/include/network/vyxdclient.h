#pragma once

// Client of the server host's program-start daemon: logs the user in and starts
// the server program on a freshly opened connection socket. Socket thread only.

#include <core/s3string.h>

#include <QByteArray>
#include <QStringList>

class QTcpSocket;

class vyxdClient
{
public:
    enum { Version = 4,
           RequestLogin = 13,
           RequestStart = 8,
           HeaderSize = 16 };

    explicit vyxdClient(QTcpSocket* socket);

    bool loginAndStart(const s3String& loginName, const s3String& password,
                       const s3String& clientDirectory, s3String& resultText);
    bool login(const s3String& loginName, const s3String& password, s3String& resultText);
    bool startProgram(const s3String& clientDirectory, s3String& resultText);

    void sendRequest(int requestId, const QStringList& argv, const QStringList& envv,
                     const s3String& clientDirectory);
    // The error code, or -2 when the 16 bytes did not arrive.
    int receiveAnswerHeader(int& version, int& size, QByteArray& headerText);
    bool receiveAnswer(s3String& answerText, s3String& errorText);

    // The request bytes as sent (the total length kept current in bytes 4 to 7).
    static QByteArray buildRequest(int requestId, const QStringList& argv, const QStringList& envv,
                                   const s3String& clientDirectory);
    // Longest wait for an answer in milliseconds (20000 until set); tests shorten it.
    static void setAnswerTimeoutMs(int ms);
    static int answerTimeoutMs();

private:
    QTcpSocket* m_socket;
};

// Message 3556, and the detail after an empty line when there is one.
s3String vyxdErrorText(const s3String& detail);
// Puts this computer's host name where the display name has none or a local one.
void vyxdAdjustDisplay(s3String& display);
// The login answer as the user should read it: a dictionary message when the
// daemon names one.
s3String vyxdInterpretLoginAnswer(const s3String& answerText);
