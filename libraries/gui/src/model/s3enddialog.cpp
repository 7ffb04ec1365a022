#include "model/s3enddialog.h"

#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <QPointer>

void s3EndDialog(s3EventModel* model)
{
    if (model == nullptr)
        return;
    QPointer<s3EventModel> guard(model);
    const QList<s3DocWindow*> frames = model->allFrames();
    if (frames.isEmpty())
    {
        delete model;
        return;
    }
    for (s3DocWindow* frame : frames)
    {
        // The last frame takes the model with it; a frame may also have gone
        // with an earlier one.
        if (guard.isNull())
            break;
        if (!guard->allFrames().contains(frame))
            continue;
        delete frame;
    }
}
