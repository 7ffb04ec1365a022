#pragma once

#include <shared/s3protocolrecord.h>

// A field by position: table row (0 for a header field) and field id.
#define S3_FIELDS_IRI(F)         \
    F(int, int, row, Row, plain) \
    F(int, int, s3ID, S3ID, plain)
S3_PROTOCOL_RECORD(IRI, "IRI", S3_FIELDS_IRI)
S3_PROTOCOL_RECORD_ARRAY(IRI, "IRI")
