#pragma once

// Image names that reach a widget from the server or from a user's file:
// only names of the resource library and plain relative file names are
// loaded, so that such a name cannot make the client read any file of the
// machine, a device or a network share.
#include <core/s3string.h>

// False for an absolute path, a drive or network name, a ".." segment or a
// control character.
bool s3IsSafeImageName(const s3String& imageName);
