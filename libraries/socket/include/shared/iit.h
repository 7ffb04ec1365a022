#pragma once

#include <shared/s3protocolrecord.h>

// A field by identity: field id and type text.
#define S3_FIELDS_IIT(F)           \
    F(int, int, s3ID, S3ID, plain) \
    F(string, s3String, s3Type, S3Type, plain)
S3_PROTOCOL_RECORD(IIT, "IIT", S3_FIELDS_IIT)
S3_PROTOCOL_RECORD_ARRAY(IIT, "IIT")
