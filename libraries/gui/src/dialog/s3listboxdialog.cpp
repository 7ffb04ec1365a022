#include "dialog/s3listboxdialog.h"

#include "frame/s3docwindow.h"
#include "model/s3listboxdialogeventmodel.h"

bool s3ListBoxDialogResult(s3DocWindow* window, int& first, QList<int>& rows)
{
    first = -1;
    rows.clear();
    auto* model = window != nullptr ? dynamic_cast<s3ListBoxDialogEventModel*>(window->eventModel()) : nullptr;
    return model != nullptr && model->selectedRows(first, rows);
}
