#pragma once

#include <shared/s3protocolrecord.h>

#include <shared/dod.h>
#include <shared/id.h>

// One row of the object search result table.
#define S3_FIELDS_DSR(F)                       \
    F(DOD, DOD, objectData, ObjectData, plain) \
    F(ID_array, QVector<ID>, rowData, RowData, plain)
S3_PROTOCOL_RECORD(DSR, "DSR", S3_FIELDS_DSR)
S3_PROTOCOL_RECORD_ARRAY(DSR, "DSR")
