/*
 * Both helpers append to the caller's text and return that same builder, so calls can be chained.
 */
#include "layout/s3layouttextwriter.h"

s3LayoutText& s3LayoutTextWriter::writeCentralPane(s3LayoutText& text, bool end, int id)
{
    return text.beginPane(id, QStringLiteral("paneCentralWidget"), 1, QStringLiteral("FILL_BOTH NOAUTOSCROLL"), end);
}

s3LayoutText& s3LayoutTextWriter::writeEnd(s3LayoutText& text)
{
    return text.add(QStringLiteral("END\n"));
}
