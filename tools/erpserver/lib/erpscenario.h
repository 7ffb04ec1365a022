#pragma once

#include "erpfields.h"

#include <QMap>

// One step of a scripted conversation, from the server's side.
struct erpStep
{
    enum Kind {
        Expect,         // the client's next message: this service, these field values
        Send,           // the server's message: a request to the client or an answer
        ExpectClose,    // the client closes the connection next
        FaultWrongName, // a message whose name is no service
        FaultMalformed, // a message of the service whose values cannot be read
        FaultDrop,      // the server drops the connection
        Delay,          // the server waits before its next step
        Await,          // the server waits until the program it runs in releases a name
        Transfer,       // a whole block file transfer, driven by the server
    };
    Kind kind = Expect;
    QString service;
    // Expect: the values to check; Send: the values to set; Transfer: the
    // request's values.
    erpFieldValues fields;
    // Transfer: values to check in the client's answer to the request.
    erpFieldValues checks;
    // Await: the name waited for.
    // Transfer: the server's file that is sent, or written with what arrives.
    QString path;
    // Transfer: the most blocks to move (-1 all), to break off in the middle.
    int maxBlocks = -1;
    int milliseconds = 0;
    int line = 0;
};

// The services that start a block transfer: a copy to the client, or to the server.
bool erpIsTransferService(const QString& service);
bool erpIsCopyToClient(const QString& service);

// A scenario file: steps per connection, numbered in the order the server
// accepts them. See tools/erpserver/README.md for the format.
class erpScenario
{
public:
    bool load(const QString& path, QString* error);
    // Relative file names of transfers are taken from `folder` (load sets the
    // scenario file's folder), else from the working directory.
    bool parse(const QString& text, QString* error);
    QString folder;
    // Steps by connection number (from 1).
    QMap<int, QVector<erpStep>> connections;
};
