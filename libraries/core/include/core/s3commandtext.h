#pragma once

// How the client reads a command text before it decides what the command is.
// Every way in (the user's input, DDE, the pipe, links, the server's own
// requests) goes through this one reading, and so does guilaunch, which must
// refuse a link's command exactly as the client would take it: quotes, white
// space and case cannot make the two disagree.
#include <core/s3string.h>

enum class s3CommandKind {
    Empty,        // nothing but white space and quotes
    LocalProgram, // "%" and a program line: starts a program as the user
    ClientOnly,   // a diagnostic, crash or test command of the client
    Link,         // a vozuurl address: its own command is read again, as a link's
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
