#include "model/login/s3loginwindow.h"

#include "event/s3event.h"
#include "frame/s3layoutsize.h"
#include "frame/s3stash.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutgenerator.h"
#include "model/login/guilogineventmodel.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3statictext.h"
#include "widget/s3iwidget.h"

#include <core/s3testflagset.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include "widget/browser/s3browser.h"

#include <QPointer>
#include <QPushButton>

namespace {

s3LoginWindowFactory g_factory = nullptr;

// The window the layout generator builds from ":/layouts/login.lay": its
// fields are the generator's widgets, found by their layout names.
class s3LayoutLoginWindow : public s3LoginWindow
{
public:
    using s3LoginWindow::s3LoginWindow;

    s3String fieldText(const s3String& name) const override
    {
        QWidget* w = widget(name);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        if (auto* label = labelOf(w))
            return label->text();
        return s3String();
    }

    void setFieldText(const s3String& name, const s3String& text) override
    {
        QWidget* w = widget(name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(text);
        } else if (auto* label = labelOf(w)) {
            // The field has room for two lines: a text of several lines
            // reads on as one paragraph.
            label->setText(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
        }
    }

    void setChoices(const s3String& name, const QStringList& items, int current) override
    {
        auto* combo = qobject_cast<QComboBox*>(widget(name));
        if (combo == nullptr)
            return;
        // Filling the list is no choice of the user's.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(current);
    }

    int choice(const s3String& name) const override
    {
        auto* combo = qobject_cast<QComboBox*>(widget(name));
        return combo ? combo->currentIndex() : -1;
    }

    void setFocusTo(const s3String& name) override
    {
        // While the window waits, the focus goes there once its events are
        // on; a window not yet active gives it there when it becomes active.
        if (QWidget* w = widget(name)) {
            s3IWidget* field = s3IWidgetOf(w);
            if (!isActiveWindow())
                setFirstFocus(field);
            requestFocus(field, Qt::OtherFocusReason);
        }
    }

    void setContext(const QStringList& words) override
    {
        const s3String context(words.join(QLatin1Char(' ')));
        bool changed = false;
        for (QWidget* w : qWidget()->findChildren<QWidget*>()) {
            s3IWidget* iw = s3IWidgetOf(w);
            const s3GridData* data = iw ? s3LayoutDataOf(iw) : nullptr;
            if (data != nullptr && !data->scope.isEmpty() && s3StashByScope(iw, context)) {
                s3UpdateParentLayouts(iw, true);
                changed = true;
            }
        }
        if (changed) {
            invalidateDialogControl();
            s3AdjustFrameToLayout(this);
        }
    }

    s3Browser* browserPane(const s3String& name) const override { return qobject_cast<s3Browser*>(widget(name)); }

    void showWindow() override
    {
        show();
        raise();
        activateWindow();
    }

    // The buttons and choices reach the model by name, while the window takes
    // user events (menu items come as the window's menu events). Until the
    // input handlers route clicks and choices as events.
    // A label's mnemonic moves the focus to its field.
    void setBuddies()
    {
        static const char* const pairs[][2] = {{"labelServer", "server"},
                                               {"labelUser", "username"},
                                               {"labelPassword", "passwort"},
                                               {"labelLanguage", "language"}};
        for (const auto& pair : pairs) {
            auto* label = qobject_cast<QLabel*>(widget(s3String(pair[0])));
            QWidget* field = widget(s3String(pair[1]));
            if (label != nullptr && field != nullptr)
                label->setBuddy(field);
        }
    }

    void connectActions()
    {
        QPointer<s3LayoutLoginWindow> self(this);
        // A live control (FUNCTION "GUI_CTL": Cancel) acts also while the login runs.
        const auto act = [self](const s3String& name, bool live) {
            if (self.isNull() || (!live && !self->eventsOn()))
                return;
            if (auto* login = qobject_cast<guiloginEventModel*>(self->eventModel()))
                login->doAction(name);
        };
        for (QPushButton* button : qWidget()->findChildren<QPushButton*>()) {
            const s3String name(button->objectName());
            const bool live = s3IsGuiCtlChild(s3IWidgetOf(button));
            // Queued: the action may end the window and the button with it.
            connect(
                button, &QPushButton::clicked, this, [act, name, live] { act(name, live); }, Qt::QueuedConnection);
        }
        for (const char* name : {"server", "language"}) {
            if (auto* combo = qobject_cast<QComboBox*>(widget(s3String(name))))
                connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                        [act, name](int) { act(s3String(name), false); });
        }
        // Return in a field presses the default button.
        for (QLineEdit* edit : qWidget()->findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::returnPressed, this, [self] {
                if (self.isNull())
                    return;
                for (QPushButton* button : self->qWidget()->findChildren<QPushButton*>())
                    if (button->isDefault() && button->isEnabled())
                        button->click();
            });
    }

private:
    // A label, or the label a message text shows its text in.
    static QLabel* labelOf(QWidget* w)
    {
        if (auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(w)))
            return message->staticText() ? qobject_cast<QLabel*>(message->staticText()->qWidget()) : nullptr;
        return qobject_cast<QLabel*>(w);
    }

    QWidget* widget(const s3String& name) const
    {
        for (QWidget* w : qWidget()->findChildren<QWidget*>(name)) {
            s3IWidget* iw = s3IWidgetOf(w);
            if (iw == nullptr)
                continue;
            // An image or placeholder hosts its Qt widget in a pane.
            return w;
        }
        return nullptr;
    }
};

s3DocWindow* makeFrame(int kind, int subWindowNumber, bool nativeWindows)
{
    return new s3LayoutLoginWindow(static_cast<s3DocWindow::Kind>(kind), subWindowNumber, nativeWindows);
}

s3LoginWindow* buildFromLayout(s3EventModel* model, const s3String& layout, const QStringList& variables)
{
    s3DialogFactory factory(layout, 0, nullptr);
    factory.addVariable(variables);
    factory.setFrameMaker(makeFrame);
    auto* window = dynamic_cast<s3LayoutLoginWindow*>(factory.createDialog(model));
    if (window == nullptr)
        return nullptr;
    window->setBuddies();
    window->connectActions();
    // The small login window: the fields without the picture above them.
    if (glob::testFlags()->contains(304)) {
        for (QWidget* w : window->qWidget()->findChildren<QWidget*>(QStringLiteral("loginImage")))
            if (s3IWidget* image = s3IWidgetOf(w))
                s3SetStashed(image, true);
        s3AdjustFrameToLayout(window);
    }
    return window;
}

} // namespace

void s3SetLoginWindowFactory(s3LoginWindowFactory factory) { g_factory = factory; }

s3LoginWindowFactory s3GetLoginWindowFactory() { return g_factory; }

s3LoginWindow* s3CreateLoginWindow(s3EventModel* model, const s3String& layout, const QStringList& variables)
{
    return g_factory ? g_factory(model, layout, variables) : buildFromLayout(model, layout, variables);
}
