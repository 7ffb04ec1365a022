#pragma once

// A vozuurl address given to a second start of the program: the address goes
// to the client that already runs (through that client's DDE topic COMMAND),
// and the second start ends. The desktop starts the program with the address
// when a link of the scheme is opened. The address stays marked as a link on
// its way: the command manager runs its command as outside input (never a
// local program, never a diagnostic or test command).
#include <core/s3string.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

// True when an address among the words was handed to a running client.
bool s3HandVozuUrlToRunningClient(const QList<QByteArray>& words);

// With no client running, the address is this start's own: its words leave
// the arguments, and the first one that names a command (or does not read) is
// returned as it is, to run after the login as a link. Empty when there is none.
s3String s3TakeVozuUrlCommand(QStringList& arguments);
