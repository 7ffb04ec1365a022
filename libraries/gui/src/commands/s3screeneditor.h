#pragma once

// The screen editor runs on the user's own machine and takes HTTP requests on
// a local port; several clients on one terminal server each reach their own
// editor through a port of their session. These are the address, the port
// rule and the reading of the editor's short text reply.
#include <core/s3string.h>

// The number behind the last "#" of SESSIONNAME ("RDP-Tcp#12" → 12), else 0;
// with test flag 430 the system's session id of the process.
int s3TerminalSessionNumber();
// 0 for a base below 1; the session for a base of 65535 or more; else the
// session modulo (65536 - base).
int s3ScreenEditorPortOffset(int base, int session);
// The fixed port when it is above 0, else base + offset.
int s3ScreenEditorPort(int fixedPort, int base, int session);
// "http://127.0.0.1:<port>/open?<request>&hostname=..&clientid=..&clientdir=..
// &priority=<letter>&type=standard|individual", the session's values
// percent-encoded, the client folder as a Windows path.
s3String s3ScreenEditorUrl(int port, const s3String& requestPart, int priority, bool standard);
// The text that stands for an error code of the editor; the code itself when
// it is unknown or has no text.
s3String s3ScreenEditorErrorMessage(const s3String& code);
// Which port was tried and why: the base and the session when no fixed port
// is set, then the port in use.
s3String s3ScreenEditorPortDescription(int fixedPort, int base, int portInUse);
// The error text of a reply, empty for success: a reply is an error when its
// first non-empty line is "ERROR"; the second line is the code, the rest the
// detail (without "<br/>").
s3String s3ScreenEditorReplyError(const s3String& content, const s3String& portDescription);
// The text for a request that never got a reply (no connection, time-out).
s3String s3ScreenEditorTransportErrorText(const s3String& portDescription, const s3String& clientError);
