/*
 * One field list yields the ID record and its array; ID_2 expands the same list, so a change here
 * reaches it too.
 */
#pragma once

#include <shared/s3protocolrecord.h>

// Content and look of one screen field.
#define S3_FIELDS_ID(F)                          \
    F(string, s3String, value, Value, plain)     \
    F(string, s3String, tipText, TipText, plain) \
    F(int, int, textColor, TextColor, plain)     \
    F(int, int, bkgndColor, BkgndColor, plain)   \
    F(bool, bool, readOnly, ReadOnly, plain)
S3_PROTOCOL_RECORD(ID, "ID", S3_FIELDS_ID)
S3_PROTOCOL_RECORD_ARRAY(ID, "ID")
