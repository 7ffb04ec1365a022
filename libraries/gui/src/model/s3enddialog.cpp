#include "model/s3enddialog.h"

#include "frame/s3docwindow.h"
#include "frame/s3modalityhelper.h"
#include "model/s3eventmodel.h"

#include <core/s3basicbox.h>

#include <QPointer>

void s3EndDialog(s3EventModel* model)
{
    if (model == nullptr)
        return;
    // The layout error of a dialog that could not be built is shown once the
    // model is gone, so the box never runs over a half-ended dialog.
    const s3String message = model->pendingErrorText();
    QPointer<s3EventModel> guard(model);
    const QList<s3DocWindow*> frames = model->allFrames();
    if (frames.isEmpty())
        delete model;
    for (s3DocWindow* frame : frames)
    {
        // The last frame takes the model with it; a frame may also have gone
        // with an earlier one.
        if (guard.isNull())
            break;
        if (!guard->allFrames().contains(frame))
            continue;
        // A modal zoom or sub-window leaves its modal state before it goes.
        if (!frame->isNormalWindow() && frame->modalityHelper() != nullptr)
            frame->modalityHelper()->release();
        delete frame;
    }
    if (!message.isEmpty())
        s3ShowCriticalMessage(message);
}
