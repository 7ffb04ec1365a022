#pragma once

// The handshakes with the started server program: the line handshake, the
// identity and version check, and the set of services the server offers.

#include <core/s3string.h>

#include <QVector>

class QTcpSocket;

enum { s3LineBufferSize = 3000 };

// Texts both ends know; settings so that they can follow the server.
s3String s3ApplicationId();
void s3SetApplicationId(const s3String& id);
s3String s3ClientErpId();
void s3SetClientErpId(const s3String& id);
// The client's communication version: 30 characters.
s3String s3ClientCommunicationVersion();

bool s3SendLine(QTcpSocket* socket, const s3String& text);
// One line without its line feed (and a carriage return before it); at most
// s3LineBufferSize - 1 bytes.
QByteArray s3ReceiveLine(QTcpSocket* socket);
bool initConnection(QTcpSocket* socket, const s3String& clientDirectory, s3String& errorText);
bool s3CheckServerVersion(QTcpSocket* socket, s3String& errorText);
bool s3CommVersionCompatible(const s3String& a, const s3String& b);

void s3ServerFunctionsSet(const QVector<s3String>& names);
bool s3ServerFunctionAvailable(const s3String& serviceName);
