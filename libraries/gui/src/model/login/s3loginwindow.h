#pragma once

// The login window as its model (guiloginEventModel) sees it: the fields of
// ":/layouts/login.lay" by their layout names, and the user's actions by name
// (guiloginEventModel::doAction). The window is built by the dialog factory
// from that layout, always in the Qt look; a program or test may register a
// factory of its own instead (s3SetLoginWindowFactory).
#include "frame/s3docwindow.h"

#include <core/s3string.h>

#include <QStringList>

class s3Browser;
class s3EventModel;

class s3LoginWindow : public s3DocWindow
{
public:
    // A window bound to its model at once.
    explicit s3LoginWindow(s3EventModel* model) : s3DocWindow(model) {}
    // A frame for the generator, bound once it is complete.
    s3LoginWindow(Kind kind, int subWindowNumber, bool nativeWindows)
        : s3DocWindow(nullptr, kind, subWindowNumber, nativeWindows)
    {
    }

    virtual s3String fieldText(const s3String& name) const = 0;
    virtual void setFieldText(const s3String& name, const s3String& text) = 0;
    // The entries of a combo box and the one shown (-1: none).
    virtual void setChoices(const s3String& name, const QStringList& items, int current) = 0;
    virtual int choice(const s3String& name) const = 0;
    virtual void setFocusTo(const s3String& name) = 0;
    // Shows or hides the parts bound to a screen context word ("useLogin", "sso").
    virtual void setContext(const QStringList& words) = 0;
    // The browser pane of that name, null when the window has none.
    virtual s3Browser* browserPane(const s3String& name) const
    {
        Q_UNUSED(name);
        return nullptr;
    }
    virtual void showWindow() = 0;
};

// Builds the window from the layout (a resource or file name) with its
// variables ${1}, ${2}, ...; null when it cannot be built.
using s3LoginWindowFactory = s3LoginWindow* (*)(s3EventModel* model, const s3String& layout,
                                                const QStringList& variables);
void s3SetLoginWindowFactory(s3LoginWindowFactory factory);
s3LoginWindowFactory s3GetLoginWindowFactory();

// The registered factory's window, else the window the layout generator
// builds from the layout; null (the model keeps the error text as its
// pending error) when it cannot be built.
s3LoginWindow* s3CreateLoginWindow(s3EventModel* model, const s3String& layout, const QStringList& variables);
