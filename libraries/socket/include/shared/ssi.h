#pragma once

#include <shared/s3protocolrecord.h>

// Which screen the server opens and where its layout lies.
#define S3_FIELDS_SSI(F)                                               \
    F(int, int, number, Number, plain)                                 \
    F(int, int, priority, Priority, plain)                             \
    F(bool, bool, showAsDialog, ShowAsDialog, plain)                   \
    F(string, s3String, screenFileName, ScreenFileName, plain)         \
    F(string, s3String, tempScreenFileName, TempScreenFileName, plain) \
    F(bool, bool, screenTest, ScreenTest, plain)
S3_PROTOCOL_RECORD(SSI, "SSI", S3_FIELDS_SSI)
