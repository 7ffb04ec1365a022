#pragma once

// The command lines in one message of a command pipe writer.
#include <QByteArray>
#include <QStringList>

// What one message of a writer holds: its command lines in order, and the
// lines refused (with the reason) that are not run.
struct s3PipeMessage
{
    QStringList lines;
    QStringList refused;
    int noOperations = 0;
};
// Splits one message (at most 1024 bytes): UTF-8, else the local 8-bit
// encoding; one NUL may end it, a NUL anywhere else refuses it whole; lines
// end at CR LF, LF or CR alone, are trimmed, and empty ones and
// "CommandPipeNoOperation" are skipped. A line with control characters, or
// undecodable text, is refused.
s3PipeMessage s3SplitPipeMessage(const QByteArray& message);
