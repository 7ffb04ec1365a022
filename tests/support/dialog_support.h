#pragma once

// Finding a shown dialog and clicking its buttons as a person does, in
// either look.
#include "frame/s3docwindow.h"
#include "widget/s3iwidget.h"

#include <platform/qtwindow.h>

#include <QApplication>
#include <QString>
#include <QTest>

// The shown dialog window with that dialog name, or null.
inline s3DocWindow* visibleDialog(const QString& dialogName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (frame->dialogName() == dialogName && frame->isVisible())
                return frame;
    return nullptr;
}

// A dialog's text as a person reads it: the texts of its controls, a line each.
inline QString dialogText(s3DocWindow* dialog)
{
    QString text;
    for (QObject* o : dialog->qObject()->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(o))
            text += w->text() + QLatin1Char('\n');
    return text;
}

// The widget a click on w lands on: the native control, or the Qt widget.
inline QWidget* clickTarget(s3IWidget* w)
{
    return w->isNativeWindows() ? QControlFromWindow(reinterpret_cast<HWND>(w->winId())) : w->qWidget();
}

// A person's click on the dialog's button of that name; false when it has none.
inline bool clickButton(s3DocWindow* dialog, const char* name)
{
    if (dialog == nullptr)
        return false;
    for (QObject* object : dialog->qObject()->findChildren<QObject*>(QString::fromLatin1(name)))
        if (s3IWidget* w = s3IWidgetOf(object)) {
            QWidget* target = clickTarget(w);
            QTest::mouseClick(target != nullptr ? target : w->qWidget(), Qt::LeftButton);
            return true;
        }
    return false;
}
