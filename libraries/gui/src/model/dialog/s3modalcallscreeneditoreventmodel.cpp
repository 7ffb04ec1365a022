/*
 * Makes a screen-editor call and turns the command manager's finished signal into this model's
 * callback result. Both public calls pass a lambda to start, which connects the signal before it
 * makes the call and queues a failure when no call could be made. Either way the end runs through
 * onFinishedCallScreenEditor, where m_done lets only the first outcome count.
 */
#include "model/dialog/s3modalcallscreeneditoreventmodel.h"

#include "comm/s3httpclient.h"
#include "commands/s3commandmanager.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QPointer>
#include <QTimer>

namespace {

void traceLife(const char* what, const void* self)
{
    if (glob::testFlags()->contains(123))
        s3TestausProxy::instance()->write(
            s3Literal("s3ModalCallScreenEditorEventModel::%1(this=%2)")
                .arg(QLatin1String(what), s3String::hex(self)));
}

} // namespace

s3ModalCallScreenEditorEventModel::s3ModalCallScreenEditorEventModel()
{
    traceLife("s3ModalCallScreenEditorEventModel", this);
}

s3ModalCallScreenEditorEventModel::~s3ModalCallScreenEditorEventModel()
{
    traceLife("~s3ModalCallScreenEditorEventModel", this);
}

template <class Call>
bool s3ModalCallScreenEditorEventModel::start(Call call)
{
    s3CommandManager* manager = s3CommandManager::instance();
    if (manager != nullptr) {
        connect(manager, &s3CommandManager::signalFinishedCallScreenEditor, this,
                &s3ModalCallScreenEditorEventModel::onFinishedCallScreenEditor);
        if (call(manager, new s3HttpClient))
            return true;
        // Without this, the reply to another model's call could end this one before the queued
        // failure does.
        disconnect(manager, nullptr, this, nullptr);
    }
    // Answered after the service has taken the model, as a reply would be.
    QPointer<s3ModalCallScreenEditorEventModel> self(this);
    // A zero timer fires from the event loop, so the caller sees the false return before the model
    // ends. The timer's context object and the QPointer both keep the answer from reaching a
    // deleted model.
    QTimer::singleShot(0, this, [self] {
        if (!self.isNull())
            self->onFinishedCallScreenEditor(false, s3GetMessageText(7159));
    });
    return false;
}

bool s3ModalCallScreenEditorEventModel::callScreenEditorForScreen(int screenNumber, int priority, bool standard)
{
    return start([=](s3CommandManager* manager, s3HttpClient* client) {
        return manager->openScreenEditorScreen(client, screenNumber, priority, standard);
    });
}

bool s3ModalCallScreenEditorEventModel::callScreenEditorForArea(const s3String& area, const s3String& searchWord,
                                                                int priority, bool standard)
{
    return start([=](s3CommandManager* manager, s3HttpClient* client) {
        return manager->openScreenEditorInfosystem(client, area, searchWord, priority, standard);
    });
}

void s3ModalCallScreenEditorEventModel::onFinishedCallScreenEditor(bool ok, s3String errorText)
{
    // Every waiting call hears every reply of the manager: the first one ends this call.
    if (m_done)
        return;
    // Set before endModel, so that a further reply arriving while the model ends is ignored.
    m_done = true;
    if (s3CommandManager* manager = s3CommandManager::instance())
        disconnect(manager, nullptr, this, nullptr);
    setCallbackResult(ok, errorText);
    endModel();
}
