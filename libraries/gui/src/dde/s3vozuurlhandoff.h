#pragma once

// A vozuurl address given to a second start of the program: its command goes
// to the client that already runs (through that client's DDE topic COMMAND),
// and the second start ends. The desktop starts the program with the address
// when a link of the scheme is opened.
#include <core/s3string.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

// True when an address among the words was handed to a running client.
bool s3HandVozuUrlToRunningClient(const QList<QByteArray>& words);

// With no client running, the address is this start's own: its words leave
// the arguments, and the command of the first readable one is returned, to
// run after the login. Empty when there is none.
s3String s3TakeVozuUrlCommand(QStringList& arguments);
