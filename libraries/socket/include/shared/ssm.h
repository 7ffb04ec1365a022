#pragma once

#include <shared/s3protocolrecord.h>

// The mode in which a screen opens.
#define S3_FIELDS_SSM(F)                 \
    F(bool, bool, isNew, IsNew, plain)   \
    F(bool, bool, isCopy, IsCopy, plain) \
    F(bool, bool, isShow, IsShow, plain) \
    F(bool, bool, isEdit, IsEdit, plain) \
    F(bool, bool, isEmpty, IsEmpty, plain)
S3_PROTOCOL_RECORD(SSM, "SSM", S3_FIELDS_SSM)
