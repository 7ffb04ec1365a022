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
    };
    Kind kind = Expect;
    QString service;
    erpFieldValues fields;
    int milliseconds = 0;
    int line = 0;
};

// A scenario file: steps per connection, numbered in the order the server
// accepts them. See tools/erpserver/README.md for the format.
class erpScenario
{
public:
    bool load(const QString& path, QString* error);
    bool parse(const QString& text, QString* error);
    // Steps by connection number (from 1).
    QMap<int, QVector<erpStep>> connections;
};
