#pragma once

// The main thread's side of every connection: hands the turn to a connection's
// socket thread, takes its app messages, runs the server's requests and wakes the
// model that waits for an answer.

#include "comm/connection.h"

#include <shared/s3servicehost.h>

#include <QObject>
#include <QPointer>

class connection;
class s3EventModel;

class s3CommHandlerMainThread : public QObject
{
    Q_OBJECT
public:
    static s3CommHandlerMainThread* instance();

    void beginConnect(connection* con, s3EventModel* model, int requestCode);
    void beginServiceUX(connection* con, s3EventModel* model, int requestCode);
    void beginClose(connection* con, s3EventModel* model, int requestCode);
    // Ends a broken connection: its thread stops at once; then the waiting model
    // (or the newest of the connection) may deal with the loss itself, else the
    // user gets the error box, and the connection goes with all its windows.
    // Other connections and the program go on.
    void killThread(connection* con);

    void slotAppMessage(connection* con, int type, quint64 threadSerial);
    // The end of a modal server request's model. The model may be gone by the time
    // its end arrives (its connection ended it meanwhile): the request is then
    // answered as the connection allows, a lost one not at all, a live one with the
    // service's no-result answer; `con`, `serial` and `serviceName` say which
    // request it was.
    void endModalServicePC(QPointer<s3EventModel> model);
    void endModalServicePC(QPointer<s3EventModel> model, connection* con, quint64 serial,
                           const s3String& serviceName);
    // Answers the open modal server request of that name (the innermost one) and
    // hands the turn back to the socket thread.
    void endServicePC(connection* con, const s3String& serviceName);

signals:
    // A connection broke (emitted once, before the user is told).
    void connectionLost(connection* con, const s3String& text);

private:
    s3CommHandlerMainThread();
    void endEntry(connection* con, bool connectOrClose);
    void answerEndedTop(connection* con);
    // Takes the name by value: callers pass the name of the answer entry it removes.
    void answerServerRequest(connection* con, s3String serviceName);
    void reportLoss(connection* con, quint64 serial, QPointer<s3EventModel> waiting, const s3String& text);
    void beginServerRequest(connection* con);
    // Hands the request in the connection's packet to the socket thread, with the
    // follow-up armed for it; a thread that has ended fails the connection.
    void postPacket(connection* con, s3FollowUp followUp = s3FollowUp());
    // Takes the follow-up the socket thread sent ahead: as the request the main
    // thread sends now (`sending`) or as one nobody sends; a failed one ends the
    // connection.
    void takeFollowUp(connection* con, bool sending);
    // A connection of the list that ended and that no model uses any more goes.
    void freeIfUnused(connection* con);
};

// Registers the client's host of the service stubs (s3ClientServiceHost).
void s3InstallClientServiceHost();
