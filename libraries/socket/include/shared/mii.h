/*
 * Carries popup-menu entries of six fields each over the wire: at least six bytes per entry, a
 * lone one tagged MII.6, an array MII.
 */
#pragma once

#include <shared/s3protocolrecord.h>

// One entry of a popup menu.
#define S3_FIELDS_MII(F)                     \
    F(string, s3String, text, Text, plain)   \
    F(string, s3String, icon, Icon, plain)   \
    F(string, s3String, cmd, Cmd, plain)     \
    F(string, s3String, info, Info, plain)   \
    F(bool, bool, disabled, Disabled, plain) \
    F(bool, bool, checked, Checked, plain)
S3_PROTOCOL_RECORD(MII, "MII", S3_FIELDS_MII)
S3_PROTOCOL_RECORD_ARRAY(MII, "MII")
