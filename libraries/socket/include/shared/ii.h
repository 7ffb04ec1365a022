/*
 * Builds the II record and its array from one list of fields, so an entry added, dropped or moved
 * there changes both at once.
 */
#pragma once

#include <shared/s3protocolrecord.h>

// Description of one screen field when a screen is built.
#define S3_FIELDS_II(F)                        \
    F(int, int, s3ID, S3ID, plain)             \
    F(string, s3String, name, Name, plain)     \
    F(string, s3String, name2, Name2, plain)   \
    F(string, s3String, s3Type, S3Type, plain) \
    F(int, int, width, Width, plain)           \
    F(int, int, maxChar, MaxChar, plain)       \
    F(bool, bool, multiLine, MultiLine, plain) \
    F(bool, bool, unused, Unused, plain)
S3_PROTOCOL_RECORD(II, "II", S3_FIELDS_II)
S3_PROTOCOL_RECORD_ARRAY(II, "II")
