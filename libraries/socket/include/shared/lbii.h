/*
 * Carries the rows of a list-box dialog over the wire: a lone row is tagged LBII.3, an array LBII,
 * at three bytes or more per row.
 */
#pragma once

#include <shared/s3protocolrecord.h>

// One row of a list-box dialog.
#define S3_FIELDS_LBII(F)                                                     \
    F(string_array, QVector<s3String>, columnTextList, ColumnTextList, plain) \
    F(bool, bool, selected, Selected, plain)                                  \
    F(bool, bool, firstColumnSpanned, FirstColumnSpanned, plain)
S3_PROTOCOL_RECORD(LBII, "LBII", S3_FIELDS_LBII)
S3_PROTOCOL_RECORD_ARRAY(LBII, "LBII")
