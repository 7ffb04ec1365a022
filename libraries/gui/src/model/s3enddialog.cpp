#include "model/s3enddialog.h"

#include "frame/s3docwindow.h"
#include "frame/s3modalityhelper.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QPointer>

namespace {
// A window that fails while it is destroyed leaves a half-destroyed screen:
// the program tells the user and ends rather than go on with it.
void deleteFrameGuarded(s3DocWindow* frame)
{
    if (glob::testFlags()->contains(186)) {
        delete frame;
        return;
    }
    try {
        delete frame;
    } catch (...) {
        const s3String text = s3GetMessageText(7071) + s3Literal("\n\n") + s3GetMessageText(8070) + s3Literal("\n\n") + s3GetMessageText(9234) + s3Literal("\n") + s3GetMessageText(9235) + s3Literal("\n\n\n");
        s3BeepError(true);
        s3ShowCriticalMessage(text);
        s3ImmediateExit(1);
    }
}
} // namespace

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
    for (s3DocWindow* frame : frames) {
        // The last frame takes the model with it; a frame may also have gone
        // with an earlier one.
        if (guard.isNull())
            break;
        if (!guard->allFrames().contains(frame))
            continue;
        // A modal zoom or sub-window leaves its modal state before it goes.
        if (!frame->isNormalWindow() && frame->modalityHelper() != nullptr)
            frame->modalityHelper()->release();
        deleteFrameGuarded(frame);
    }
    if (!message.isEmpty())
        s3ShowCriticalMessage(message);
}
