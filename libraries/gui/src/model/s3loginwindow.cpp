/*
 * Chooses the login window and implements the one without widgets. The model fills the fields by
 * name; the first password set freezes the start values, and startEvents puts them back and queues
 * another logon through the model.
 */
#include "model/s3loginwindow.h"

#include "model/guilogineventmodel.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
s3LoginWindowFactory g_factory = nullptr;
}

void s3SetLoginWindowFactory(s3LoginWindowFactory factory) { g_factory = factory; }

s3LoginWindowFactory s3GetLoginWindowFactory() { return g_factory; }

s3LoginWindow* s3CreateLoginWindow(s3EventModel* model, const s3String& layout, const QStringList& variables,
                                   bool automaticLogin)
{
    // A registered factory decides alone: if it returns null, the window without widgets does not
    // step in.
    if (g_factory)
        return g_factory(model, layout, variables);
    return automaticLogin ? new s3LoginFieldsWindow(model) : nullptr;
}

void s3LoginFieldsWindow::setFieldText(const s3String& name, const s3String& text)
{
    m_fields.insert(name, text);
    // What the start filled in is what this stand-in user types again.
    if (!m_startValuesKept && name == QLatin1String("passwort")) {
        // The user name is read at this moment, so it must be set before the password; setting it
        // later does not change the kept start values.
        m_startUser = m_fields.value(s3Literal("username"));
        m_startPassword = text;
        m_startValuesKept = true;
    }
}

void s3LoginFieldsWindow::setChoices(const s3String& name, const QStringList&, int current)
{
    m_choices.insert(name, current);
}

void s3LoginFieldsWindow::startEvents(bool discardSavedEvents)
{
    s3LoginWindow::startEvents(discardSavedEvents);
    auto* login = qobject_cast<guiloginEventModel*>(eventModel());
    if (login == nullptr || !m_startValuesKept)
        return;
    m_fields.insert(s3Literal("username"), m_startUser);
    m_fields.insert(s3Literal("passwort"), m_startPassword);
    QPointer<guiloginEventModel> guard(login);
    // Queued, so the logon runs from the event loop and not inside startEvents. The model may be
    // deleted by then, which is why the call holds a guarded pointer.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard] {
            if (!guard.isNull())
                guard->doAction(s3Literal("ExecuteLogon"));
        },
        Qt::QueuedConnection);
}
