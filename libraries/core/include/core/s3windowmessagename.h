#pragma once

#include <core/s3string.h>

// The readable name of a native window message for traces and error reports:
// the control class's own table first, then the general table, then an offset
// from WM_USER, and last the bare number. Any thread.
s3String s3GetWindowMessageName(unsigned int message, const s3String& className);
