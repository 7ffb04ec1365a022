#include "s3windowfunctions.h"

#include "widget/s3iwidget.h"

bool s3HasFlaggedAncestor(const s3IWidget* widget)
{
    // Parent chains are short; the bound only guards against a cycle.
    for (int depth = 0; widget != nullptr && depth < 1024; ++depth, widget = widget->parentIWidget())
    {
        if (widget->isStashed())
            return true;
    }
    return false;
}
