#pragma once

#include <shared/s3protocolrecord.h>

// A field by position and identity.
#define S3_FIELDS_IRIT(F)          \
    F(int, int, row, Row, plain)   \
    F(int, int, s3ID, S3ID, plain) \
    F(string, s3String, s3Type, S3Type, plain)
S3_PROTOCOL_RECORD(IRIT, "IRIT", S3_FIELDS_IRIT)
S3_PROTOCOL_RECORD_ARRAY(IRIT, "IRIT")
