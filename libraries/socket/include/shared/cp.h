#pragma once

#include <shared/s3protocolrecord.h>

// Cursor position: row (0 outside the table) and field id.
#define S3_FIELDS_CP(F)          \
    F(int, int, row, Row, plain) \
    F(int, int, s3ID, S3ID, plain)
S3_PROTOCOL_RECORD(CP, "CP", S3_FIELDS_CP)
