#pragma once

// The command of a command file that another program names over DDE (topic
// COMMANDFILE): the file's first line. The file is read on the GUI thread, so
// only a regular file is read (never a pipe, a device or a folder, which could
// block the client or never end) and only its first line, up to a bound.
#include <core/s3string.h>

#include <QByteArray>

// The longest first line taken, in bytes of the file. A command file holds one
// command line: ERP commands are short, and a link, the longest command that
// comes from outside, is at most 16 KiB. 64 KiB leave room for every real
// command, also in UTF-16, and keep a file without a line end (or an endless
// one) from growing the client.
constexpr int s3CommandFileLineLimit = 64 * 1024;

struct s3CommandFileLine
{
    bool ok = false;
    s3String line;
    // Why nothing was taken, for the trace.
    s3String refusal;
};

// The first line of a file's first bytes: a byte-order mark selects UTF-8 or
// UTF-16 (or UTF-32), else the local 8-bit encoding; the line ends at CR, LF or
// CR LF alike. Only the first s3CommandFileLineLimit + 1 bytes are looked at:
// when they hold no line end and the file is longer, the line is refused.
s3CommandFileLine s3CommandFileFirstLine(const QByteArray& head);

// Reads at most the limit and one byte more of a regular file (the platform's
// reader: a pipe, a device or a folder is never opened).
s3CommandFileLine s3ReadCommandFileLine(const QString& path);
