#pragma once

// Shared helpers of the generator tests: layout text built into windows of
// either look, and the widgets found again by the names the text gives.
#include "widget_support.h"

#include "frame/s3docwindow.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "widget/s3windowclasses.h"

#include <QStringList>

#include <memory>

// Parses and builds a layout; null with the error text when either fails. The
// frames belong to the caller (their first one is returned).
inline s3DocWindow* buildLayout(const QString& text, Look look, QString* error = nullptr,
                                const QStringList& variables = QStringList(), s3EventModel* model = nullptr)
{
    maskParser parser(text, false);
    parser.setVariables(variables);
    s3LayoutElement document;
    if (!parser.readLayout(document)) {
        if (error)
            *error = parser.errorText();
        return nullptr;
    }
    s3LayoutGenerator generator(model, look == Look::Native);
    if (!generator.buildFrames(document)) {
        if (error)
            *error = generator.errorText();
        return nullptr;
    }
    generator.release();
    return generator.mainFrame();
}

// The widget of the system with that object name below the frame.
inline s3IWidget* widgetNamed(s3IWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QObject* object : root->qObject()->findChildren<QObject*>(name))
        if (s3IWidget* w = s3IWidgetOf(object))
            return w;
    return nullptr;
}

// The system's control classes that native tool bars, status lines and tool
// tips are made of, registered while alive, as the program does at start.
struct ControlClasses
{
    ControlClasses() { s3RegisterWindowClasses(); }
    ~ControlClasses() { s3UnregisterWindowClasses(); }
    ControlClasses(const ControlClasses&) = delete;
    ControlClasses& operator=(const ControlClasses&) = delete;
};
