#include "dialog/s3readstringdialog.h"

#include "frame/s3docwindow.h"
#include "model/s3readstringeventmodel.h"

bool s3ReadStringDialogText(s3DocWindow* window, s3String& text)
{
    auto* model = window != nullptr ? dynamic_cast<s3ReadStringEventModel*>(window->eventModel()) : nullptr;
    return model != nullptr && model->fieldText(s3Literal("Edit1"), text);
}
