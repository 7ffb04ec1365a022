#pragma once

#include <shared/s3protocolrecord.h>

// One column of a list-box dialog.
#define S3_FIELDS_LBCI(F)                        \
    F(string, s3String, heading, Heading, plain) \
    F(bool, bool, alignRight, AlignRight, plain)
S3_PROTOCOL_RECORD(LBCI, "LBCI", S3_FIELDS_LBCI)
S3_PROTOCOL_RECORD_ARRAY(LBCI, "LBCI")
