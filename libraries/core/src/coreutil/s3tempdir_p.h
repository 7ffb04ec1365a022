#pragma once

#include <core/s3string.h>

// Removes a tree; links inside it are removed as links, never entered.
bool s3RemoveTreeNoFollow(const QString& path);
// The base name of the temporary directory while a white label is active.
void s3TempDirSetWhiteLabelName(const s3String& name);
