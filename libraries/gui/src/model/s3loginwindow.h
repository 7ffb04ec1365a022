#pragma once

// The login window as its model (guiloginEventModel) sees it: the fields of
// ":/layouts/login.lay" by their layout names, and the user's actions by name
// (guiloginEventModel::doAction). The layout generator builds the real window
// and registers its factory here; that is the one place where it plugs in.
//
// Until a factory is registered, the login gets a window without widgets
// that keeps the field values. It can serve only the automatic login: it
// stands in for a user who logs on again with the start values whenever a
// refused login hands the window back, until the third refusal ends the program.
#include "frame/s3docwindow.h"

#include <core/s3string.h>

#include <QHash>
#include <QStringList>

class s3EventModel;

class s3LoginWindow : public s3DocWindow
{
public:
    explicit s3LoginWindow(s3EventModel* model) : s3DocWindow(model) {}

    virtual s3String fieldText(const s3String& name) const = 0;
    virtual void setFieldText(const s3String& name, const s3String& text) = 0;
    // The entries of a combo box and the one shown (-1: none).
    virtual void setChoices(const s3String& name, const QStringList& items, int current) = 0;
    virtual int choice(const s3String& name) const = 0;
    virtual void setFocusTo(const s3String& name) = 0;
    // Shows or hides the parts bound to a screen context word ("useLogin", "sso").
    virtual void setContext(const QStringList& words) = 0;
    virtual void showWindow() = 0;
};

// Builds the window from the layout (a resource or file name) with its
// variables ${1}, ${2}, ...; null when it cannot be built.
using s3LoginWindowFactory = s3LoginWindow* (*)(s3EventModel* model, const s3String& layout,
                                                const QStringList& variables);
void s3SetLoginWindowFactory(s3LoginWindowFactory factory);
s3LoginWindowFactory s3GetLoginWindowFactory();

// The window without widgets (see above): used while no factory is registered
// and the start asks for the automatic login.
class s3LoginFieldsWindow : public s3LoginWindow
{
public:
    explicit s3LoginFieldsWindow(s3EventModel* model) : s3LoginWindow(model) {}

    s3String fieldText(const s3String& name) const override { return m_fields.value(name); }
    void setFieldText(const s3String& name, const s3String& text) override;
    void setChoices(const s3String& name, const QStringList& items, int current) override;
    int choice(const s3String& name) const override { return m_choices.value(name, -1); }
    void setFocusTo(const s3String&) override {}
    void setContext(const QStringList&) override {}
    void showWindow() override {}
    // A refused login handed the window back: log on again.
    void startEvents(bool discardSavedEvents) override;

private:
    QHash<s3String, s3String> m_fields;
    QHash<s3String, int> m_choices;
    s3String m_startUser;
    s3String m_startPassword;
    bool m_startValuesKept = false;
};

// The registered factory's window, else the window without widgets when the
// automatic login is on, else null.
s3LoginWindow* s3CreateLoginWindow(s3EventModel* model, const s3String& layout, const QStringList& variables,
                                   bool automaticLogin);
