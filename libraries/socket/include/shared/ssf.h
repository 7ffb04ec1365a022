#pragma once

#include <shared/s3protocolrecord.h>

// The flags of a screen.
#define S3_FIELDS_SSF(F)                                     \
    F(bool, bool, emptyState, EmptyState, plain)             \
    F(bool, bool, invisible, Invisible, plain)               \
    F(bool, bool, englishVariables, EnglishVariables, plain) \
    F(bool, bool, selectObjectMode, SelectObjectMode, plain) \
    F(bool, bool, autoStart, AutoStart, plain)
S3_PROTOCOL_RECORD(SSF, "SSF", S3_FIELDS_SSF)
