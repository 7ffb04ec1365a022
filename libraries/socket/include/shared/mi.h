#pragma once

#include <shared/s3protocolrecord.h>

#include <shared/mii.h>

// A popup menu with its entries in display order.
#define S3_FIELDS_MI(F)                      \
    F(bool, bool, valid, Valid, plain)       \
    F(string, s3String, title, Title, plain) \
    F(MII_array, QVector<MII>, menuItemInfoArray, MenuItemInfoArray, plain)
S3_PROTOCOL_RECORD(MI, "MI", S3_FIELDS_MI)
