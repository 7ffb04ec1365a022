#pragma once

#include <shared/s3protocolrecord.h>

// Further properties of a screen.
#define S3_FIELDS_SSP9(F)                                                \
    F(int, int, numberOfLines, NumberOfLines, plain)                     \
    F(string, s3String, workspace, Workspace, plain)                     \
    F(string, s3String, searchWord, SearchWord, plain)                   \
    F(string, s3String, titleSuffix, TitleSuffix, plain)                 \
    F(string, s3String, group, Group, plain)                             \
    F(string, s3String, help, Help, plain)                               \
    F(string, s3String, helpCust, HelpCust, plain)                       \
    F(string, s3String, typeOfDynamicScreen, TypeOfDynamicScreen, plain) \
    F(string, s3String, selectObjectCommand, SelectObjectCommand, plain)
S3_PROTOCOL_RECORD(SSP9, "SSP", S3_FIELDS_SSP9)
