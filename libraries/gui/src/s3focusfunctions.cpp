#include "s3focusfunctions.h"

#include "model/s3eventmodel.h"
#include "widget/table/s3table.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

void S3WindowSelectNotebookPage(s3IWidget* widget, bool setFocus)
{
    // Notebook pages come with the notebooks; until then the walk only traces.
    for (int depth = 0; widget != nullptr && depth < 1024; ++depth, widget = widget->parentIWidget())
    {
        if (glob::testFlags()->contains(227))
            s3TestausProxy::instance()->write(s3Literal("S3WindowSelectNotebookPage(w=%1, setFocus=%2)")
                                                  .arg(s3String::hex(static_cast<const void*>(widget)),
                                                       s3String::fromBool(setFocus)));
    }
}

void S3SetFocusTableCell(s3Table* table, int row, int logicalColumn)
{
    if (table == nullptr)
        return;
    s3EventModel* model = table->eventModel();
    if (model == nullptr)
        return;
    model->closeAktFrame(true);
    if (model->aktFrame() == nullptr)
        return;
    S3WindowSelectNotebookPage(table, false);
    table->focusCell(row, logicalColumn);
}
