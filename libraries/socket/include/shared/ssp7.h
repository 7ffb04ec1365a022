#pragma once

#include <shared/s3protocolrecord.h>

// The permissions of a screen.
#define S3_FIELDS_SSP7(F)                                            \
    F(bool, bool, newAllowed, NewAllowed, plain)                     \
    F(bool, bool, copyAllowed, CopyAllowed, plain)                   \
    F(bool, bool, showAllowed, ShowAllowed, plain)                   \
    F(bool, bool, editAllowed, EditAllowed, plain)                   \
    F(bool, bool, switchCommandAllowed, SwitchCommandAllowed, plain) \
    F(bool, bool, editHeaderForbidden, EditHeaderForbidden, plain)   \
    F(bool, bool, editTableForbidden, EditTableForbidden, plain)
S3_PROTOCOL_RECORD(SSP7, "SSP", S3_FIELDS_SSP7)
