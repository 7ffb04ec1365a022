#pragma once

#include <shared/s3protocolrecord.h>

// The contexts of a screen.
#define S3_FIELDS_SSC(F)                                     \
    F(string, s3String, anwContext, AnwContext, plain)       \
    F(string, s3String, configContext, ConfigContext, plain) \
    F(string, s3String, userContext, UserContext, plain)     \
    F(string, s3String, zubContext, ZubContext, plain)
S3_PROTOCOL_RECORD(SSC, "SSC", S3_FIELDS_SSC)
