#pragma once

// Every server connection of the client, in creation order. The list alone
// creates and deletes connections; deleting one ends its remaining models and
// stops and joins its socket thread first.

#include <core/s3string.h>

#include <QDeadlineTimer>
#include <QList>

class connection;

class s3ConnectionList
{
public:
    static connection* createConnection();
    // Removes the connection, ends its models and deletes it. Its socket thread
    // is joined in every case: a read, connect or handshake in progress is cut,
    // so waitEnd (the program's end) waits no longer than any other close.
    static void closeConnectionAndWindows(connection* con, bool waitEnd);
    static void closeAllConnections();
    // The program's end: cuts every connection's socket thread and waits for
    // them all until the deadline, in the main thread only (the list is the
    // main thread's); the connections stay. False when a thread still runs.
    static bool endSocketThreads(QDeadlineTimer deadline);
    // The longest the program's end waits for the socket threads.
    static constexpr int exitWaitMs = 3000;
    // Frees a connection of this list that no event model uses any more.
    static bool closeIfUnused(connection* con);
    static bool contains(const connection* con);

    static int count();
    static int openConnectionCount();
    static connection* mainConnection();
    static connection* singleUserModeConnection();
    static connection* findByCallerNumber(const s3String& number);
    static s3String callerNumbers();

    static s3String connectionLine(const connection* con);
    static s3String connectionLines();
    static void dumpConnections();

private:
    static QList<connection*>& connections();
};
