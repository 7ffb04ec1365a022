#pragma once

#include <shared/v.h>

#include <QHash>

// Open-ended extra parameters of some services: text keys to variant values.
using s3SoVariantHash = QHash<s3String, V>;

void vpk_put_s3SoVariantHash(vpk_cursor* b, const s3SoVariantHash& map, bool withHeader);
bool vpk_get_s3SoVariantHash(vpk_cursor* b, s3SoVariantHash* map, bool withHeader);
// Flag 105 only; the value of "access_token" shows only whether it is set.
void vpk_trace_s3SoVariantHash(const s3SoVariantHash& map, const s3String& name, int width);
