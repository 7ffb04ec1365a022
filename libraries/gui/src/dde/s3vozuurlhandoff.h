#pragma once

// A vozuurl address given to a second start of the program: its command goes
// to the client that already runs (through that client's DDE topic COMMAND),
// and the second start ends. The desktop starts the program with the address
// when a link of the scheme is opened.
#include <QList>
#include <QByteArray>

// True when an address among the words was handed to a running client.
bool s3HandVozuUrlToRunningClient(const QList<QByteArray>& words);
