#pragma once

// The demo server's record screens and object selections, as a real server
// drives them from inside a command: "KUNDE" opens the selection of customers,
// "KUNDE 10001 AENDERN" the customer's record screen to change it (likewise
// ARTIKEL and AUFTRAG; ZEIGEN shows, NEU makes a new one). While the screen is
// open the server answers its requests: fields and rows to show, field edits
// and row commands, saving with the rules a clerk can trip, searches in
// portions with batches pushed in between, and the lock of a record that
// another session changes. Layouts come from the client directory.

#include "erpdatabase.h"

#include <QString>

#include <memory>

class erpShared;
class s3ServiceEndpoint;

// What the screens need of the session they run in.
class erpWire
{
public:
    virtual ~erpWire() = default;
    // The next message: 1 (its name in `name`), 0 the client closed, -1 a fault.
    virtual int receiveMessage(QString* name) = 0;
    virtual s3ServiceEndpoint* endpoint() = 0;
    // Sends what the endpoint's buffer holds as the service's message.
    virtual bool sendPacked(const QString& service, QString* why) = 0;
    // Answers a client request the screens leave to the session.
    virtual bool serveOther(const QString& service, QString* why) = 0;
    virtual erpShared* shared() = 0;
    virtual int sessionNumber() const = 0;
    virtual QString userName() const = 0;
    // The language letter the client logged in with.
    virtual QString languageLetter() const = 0;
};

class erpScreens
{
public:
    explicit erpScreens(erpWire* wire);
    ~erpScreens();

    // A command of the client's komInterpret: 1 when it named a screen and was
    // answered, 0 when it is none of the screens', -1 when the connection failed
    // (the reason in `why`).
    int runCommand(const QString& command, QString* why);
    // The help a screen of this connection asks for (showContextHelp): on a
    // field or on the screen, shown in a message box. 1 when shown, 0 when the
    // screens have none (the help pages answer), -1 when the connection failed.
    int showHelp(const QString& context, const QString& type, const QString& object, QString* why);

    struct Screen;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
