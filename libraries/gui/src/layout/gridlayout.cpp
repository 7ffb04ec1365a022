#include "layout/gridlayout.h"

#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"

void GridLayout::layout(s3IWidget* container, bool flushCache)
{
    if (!container)
        return;
    ++m_passes;
    // The cells' placement is the generator's; a pass so far only renews the
    // cached sizes when asked to.
    if (!flushCache)
        return;
    for (s3IWidget* child : container->children())
        if (s3GridData* data = child->layoutData())
            data->resetCache();
}
