#pragma once

#include <shared/s3protocolrecord.h>

#include <shared/id.h>

// ID with the mandatory flag at the end.
#define S3_FIELDS_ID_2(F) \
    S3_FIELDS_ID(F)       \
    F(bool, bool, mandatory, Mandatory, plain)
S3_PROTOCOL_RECORD(ID_2, "ID_2", S3_FIELDS_ID_2)
S3_PROTOCOL_RECORD_ARRAY(ID_2, "IDA_2#")

// Lets an ID of the older services be handled like an ID_2 (not mandatory).
void s3IdToId2(ID_2& id2, const ID& id);
