#pragma once

// How the client reads a command text before it decides what the command is.
// Every way in (the user's input, DDE, the pipe, links, the server's own
// requests) goes through this one reading. guilaunch hands links over as they
// came and decides nothing about them: the client alone reads and judges them.
#include <core/s3string.h>

#include <QStringView>
#include <QVector>

enum class s3CommandKind {
    Empty,        // nothing but white space and quotes
    LocalProgram, // "%" and a program line: starts a program as the user
    ClientOnly,   // a diagnostic, crash or test command of the client
    Link,         // a "vozuurl:", "vyx:" or "vozucmd:" link: its own command is read again, as a link's
    Other         // one of the client's own words, or a command for the ERP server
};

struct s3CommandReading
{
    s3CommandKind kind = s3CommandKind::Empty;
    // The command without the white space around it and without any number
    // of enclosing pairs of double or single quotes (with white space between).
    s3String text;
    // For a local program: the program line after the "%".
    s3String programLine() const;
};

s3CommandReading s3ReadCommand(const s3String& command);

// The client's diagnostic, crash and test commands, read as above and in any
// case: the diagnostic assertion, the test console and its screens
// ("ShowScreen:::"), the memory and connection dumps, the automatic run
// ("Autotest::") and the console's crash and diagnostic commands ("Debug...").
// They come only from the user's own input.
bool s3IsClientOnlyCommand(const s3String& command);

// Whether the text holds a control character (U+0000 to U+001F, U+007F).
bool s3HasControlCharacter(const QString& text);
// The text with every such character shown as "U+" and four hexadecimal
// digits ("U+000A"), so that a box or a log names it instead of acting on it.
s3String s3VisibleControlCharacters(const QString& text);

// The one form a secret shows wherever a person may read it (traces, logs,
// reports, boxes, the process list): the same mask whatever its length.
inline constexpr char s3SecretMask[] = "********";

// Where the pairs of a vozuurl address's text begin, as the link reader reads
// them: at every "&" followed by a known key and "=", and before the first of
// those at the last "?" followed by one; what stands before is the command. A
// key's letters may be percent-encoded, as an address reader decodes them.
struct s3LinkPairs
{
    int question = -1;       // the "?" that begins a pair, or -1
    QVector<int> ampersands; // the "&"s that begin pairs, in order
};
s3LinkPairs s3ReadLinkPairs(QStringView text);

// The text as a log, a trace or a box may show it: the value of every
// "PASSWORD=" pair, read as the link reader reads the pairs (to the next pair,
// "&" inside it or not), is s3SecretMask.
s3String s3MaskLinkPasswords(const s3String& text);
