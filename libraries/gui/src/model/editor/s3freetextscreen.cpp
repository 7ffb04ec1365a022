/*
 * Holds what both free-text screens do the same way: work out how a screen ended, clear away the
 * temporary file, and build and show the window. The screens set the flags of the shared state as
 * they run; the answer for the server and the fate of the file both come from result(). Building
 * comes before showing, and hands on whether the window's position is stored.
 */
#include "model/editor/s3freetextscreen.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"

#include <shared/s3services.h>

#include <core/s3language.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>

#include <QFile>

void s3FreeTextState::result(bool& ok, bool& cancel) const
{
    // A commit outlasts a later cancel: committed and cancelled both true give ok=true and
    // cancel=true.
    ok = committed || (modified && !cancelled);
    cancel = cancelled;
}

s3String s3FreeTextState::tempFilePath() const
{
    return s3ConfinedTempFilePath(tempFileName);
}

void s3FreeTextState::removeFileUnlessHandedOver() const
{
    bool ok = false;
    bool cancel = false;
    result(ok, cancel);
    // Because ok stays true after a commit, cancelled is asked on its own; otherwise a saved and
    // then cancelled text would leave its file behind.
    if (!ok || cancelled || readOnly) {
        const s3String path = tempFilePath();
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

int s3FreeTextExitAnswer(s3DocWindow* box, s3FreeTextState& text)
{
    const int answer = s3SimpleDialogResult(box->eventModel());
    text.cancelled = answer == ID_NO;
    return answer;
}

bool s3FreeTextSaveAnswered(s3EventModel* model, const s3FreeTextState& text)
{
    bool ok = false;
    R_saveTextFile(model, ok);
    model->startEvents(true);
    const s3String path = text.tempFilePath();
    if (!path.isEmpty())
        QFile::remove(path);
    return ok;
}

s3DocWindow* s3BuildFreeTextWindow(s3EventModel* model, s3EventModel* parent, const s3String& layoutPath,
                                   const char* kind, const char* layoutName, bool& storesPositions)
{
    storesPositions = false;
    if (parent != nullptr) {
        // A parent without a settings key or a last field stores nothing, and the window is
        // centred.
        const s3String key = parent->frameSettingsKey(nullptr, false);
        const s3String field = parent->lastSentFieldName();
        if (!key.isEmpty() && !field.isEmpty())
            storesPositions = model->setLayoutFile(key + s3Literal("_%1_").arg(QLatin1String(kind)) + field, false);
    }
    s3DialogFactory factory(layoutPath, s3DialogFactory::EndModelOnFailure | s3DialogFactory::DeleteFile, nullptr);
    factory.setSourceName(
        s3ClientFilePath(s3Literal("w32lay/%1%2").arg(s3CurrentLanguageDir(), QLatin1String(layoutName))));
    return factory.createDialogOrEnd(model);
}

void s3ShowFreeTextWindow(s3EventModel* model, s3DocWindow* frame, s3EventModel* parent, const s3String& title,
                          bool storesPositions)
{
    frame->setTitle(title, parent);
    frame->setExitOnEscape(true);
    frame->enableDrop();
    model->queueAutotestHook();
    if (!storesPositions)
        frame->centerOver(nullptr);
}
