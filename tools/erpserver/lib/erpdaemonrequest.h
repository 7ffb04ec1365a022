#pragma once

#include <QByteArray>
#include <QStringList>

// A request to the program-start daemon: a head of five big-endian int32
// (version 4, total length with the head, request id, 0, 0), then the client
// directory, the environment list and the argument list. A string is an int32
// n (bytes + 1), the bytes in the server's 8-bit code and a NUL; a list is an
// int32 count and its strings.
struct erpDaemonRequest
{
    enum { HeadSize = 20,
           Version = 4,
           MaxSize = 65536,
           MaxListEntries = 256 };

    int id = 0;
    QString clientDir;
    QStringList env;
    QStringList args;

    // The body's length from the head; -1 when the head is no daemon request or
    // announces more than MaxSize bytes.
    static int bodySize(const QByteArray& head);
    // The body must hold exactly the three values.
    bool parse(const QByteArray& head, const QByteArray& body);
};
