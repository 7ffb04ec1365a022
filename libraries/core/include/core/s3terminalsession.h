#pragma once

#include <core/s3string.h>

// Which session the process runs in and, for a remote session, at which
// client computer the user sits. Failures give the empty text or 0.
s3String s3GetSessionId();
quint32 s3GetSessionIdNumber();
s3String s3GetSessionName();
s3String s3GetClientName();
s3String s3GetClientAddress();
// "a.b.c.d" of a client address record of the IPv4 family, else empty.
s3String s3ClientAddressText(const void* record, quint32 bytes);
