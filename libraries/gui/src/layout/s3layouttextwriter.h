#pragma once

#include "layout/s3layouttext.h"

// The parts that every generated window shares.
class s3LayoutTextWriter
{
public:
    // beginPane(id, "paneCentralWidget", 1, "FILL_BOTH NOAUTOSCROLL", end)
    static s3LayoutText& writeCentralPane(s3LayoutText& text, bool end = true, int id = 0);
    // "END\n": closes the innermost block.
    static s3LayoutText& writeEnd(s3LayoutText& text);
};
