#pragma once

#include <shared/s3protocolrecord.h>

// An object found by the object search; its database key goes back unread.
#define S3_FIELDS_DOD(F)                                                     \
    F(string, s3String, identNumberSearchWord, IdentNumberSearchWord, plain) \
    F(string, s3String, reference, Reference, plain)                         \
    F(dbKey, QByteArray, dbKey, DbKey, plain)
S3_PROTOCOL_RECORD(DOD, "DOD", S3_FIELDS_DOD)
