#pragma once

#include <shared/s3protocolrecord.h>

// A variant value; the service that sends a key fixes which field it uses.
#define S3_FIELDS_V(F)                     \
    F(string, s3String, text, Text, plain) \
    F(int, int, number, Number, plain)     \
    F(bool, bool, flag, Flag, plain)
S3_PROTOCOL_RECORD(V, "V", S3_FIELDS_V)
