/*
 * Shared steps of the built-in dialogs between building a window and reading its fields. A builder
 * connects the buttons to the model and then shows the window, which also settles its name,
 * Escape, default button and place. A press travels through Qt's event queue to the model as the
 * button's name. The field helpers work on one widget at a time and recognise Qt's own fields as
 * well as zEditBase ones.
 */
#include "dialog/s3dialogbuttons.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "widget/button/s3checkbox.h"
#include "widget/s3widget.h"

#include <core/s3themeconfig.h>
#include <core/s3user.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

void s3ConnectDialogButtons(s3DocWindow* frame, simpleEventModel* model)
{
    if (frame == nullptr || model == nullptr)
        return;
    // A queued press can arrive after the window or the model is gone. QPointer turns null when
    // its object is destroyed, so the lambda can test both before using them.
    QPointer<s3DocWindow> window(frame);
    QPointer<simpleEventModel> target(model);
    for (QPushButton* button : frame->qWidget()->findChildren<QPushButton*>()) {
        s3IWidget* w = s3IWidgetOf(button);
        if (w == nullptr)
            continue;
        // The name is copied now, so the lambda never touches the button, which may be deleted by
        // then.
        const s3String name = w->name();
        // Queued: the end of the dialog may delete the button that was pressed.
        QObject::connect(
            button, &QPushButton::clicked, model,
            [window, target, name] {
                // Events are tested on delivery, not at the click: a press still queued when the
                // window stops its events is dropped.
                if (!window.isNull() && !target.isNull() && window->eventsOn())
                    target->buttonPressed(name);
            },
            Qt::QueuedConnection);
    }
}

bool s3IsDialogField(s3IWidget* widget)
{
    QWidget* q = widget ? widget->qWidget() : nullptr;
    // Null runs through as well: the casts of a null pointer give null, so the answer is false.
    return qobject_cast<QLineEdit*>(q) || qobject_cast<QPlainTextEdit*>(q) || qobject_cast<QCheckBox*>(q) ||
           dynamic_cast<zEditBase*>(widget) != nullptr;
}

s3String s3DialogFieldValue(s3IWidget* widget)
{
    if (widget == nullptr)
        return s3String();
    QWidget* q = widget->qWidget();
    if (auto* check = qobject_cast<QCheckBox*>(q)) {
        const auto* box = dynamic_cast<const s3CheckBox*>(widget);
        // An s3CheckBox answers with its own shown state; Qt's isChecked counts only for a plain
        // QCheckBox.
        const bool on = box != nullptr ? box->shownChecked() : check->isChecked();
        return s3String(on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(q))
        return edit->toPlainText();
    if (auto* line = qobject_cast<QLineEdit*>(q))
        return line->text();
    if (dynamic_cast<zEditBase*>(widget) != nullptr) {
        s3String text = widget->text();
        // This kind of field may hand out CR LF pairs: "a\r\nb" becomes "a\nb", so callers compare
        // one form of line end.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text;
    }
    return s3String();
}

s3String s3DialogTitle(const s3String& title)
{
    return title + s3User::instance()->titleSuffix();
}

QColor s3DialogBackgroundColor()
{
    return s3ThemeColor(colorDialogSmall);
}

QColor s3ButtonPaneColor()
{
    return s3ThemeColor(colorButtonPane);
}

void s3ShowDialog(s3DocWindow* frame, const s3String& dialogName, s3IWidget* placeBeside)
{
    if (frame == nullptr)
        return;
    if (!dialogName.isEmpty())
        frame->setDialogName(dialogName);
    // A built-in dialog closes on Escape, as cancelled.
    frame->setExitOnEscape(true);
    // The layout's default button (SELECTED) is pressed by Return in any field.
    if (frame->dialogDefaultButton() == nullptr)
        for (QPushButton* button : frame->qWidget()->findChildren<QPushButton*>())
            if (button->isDefault())
                if (s3IWidget* w = s3IWidgetOf(button)) {
                    // A default set earlier is kept. Otherwise the first default button that has
                    // an s3IWidget wins, and the search ends there.
                    frame->setDialogDefaultButton(w);
                    break;
                }
    if (placeBeside != nullptr) {
        // Beside the widget's window, on the side with room, never off the work area.
        const QRect beside = placeBeside->topLevelIWidget()->screenFrameGeometry();
        QRect outer = frame->screenFrameGeometry();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : beside;
        outer.moveTop(beside.top());
        // Right side if it fits, else left. With an area of 0 to 1919 and a dialog 400 wide, a
        // neighbour ending at 1499 gives 1899, so the dialog starts at 1500; one ending at 1600
        // gives 2000, so the dialog ends just left of the neighbour.
        if (beside.right() + outer.width() < area.right())
            outer.moveLeft(beside.right() + 1);
        else
            outer.moveRight(beside.left() - 1);
        // QRect's right() is left + width - 1, hence the + 1: in that area a width of 400 allows
        // left edges from 0 to 1520. The qMax keeps the upper bound from falling below the lower
        // one when the dialog is larger than the area; it then starts at the area's left or top
        // edge.
        outer.moveLeft(qBound(area.left(), outer.left(), qMax(area.left(), area.right() - outer.width() + 1)));
        outer.moveTop(qBound(area.top(), outer.top(), qMax(area.top(), area.bottom() - outer.height() + 1)));
        frame->setFrameGeometry(outer);
    }
    frame->show();
}
