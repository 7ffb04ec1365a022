/*
 * Creates simple Qt widgets whose construction shares one failure flag. Each create method takes
 * its widget from make and touches it only if it is not null, so a caller can run through a whole
 * series after a failure. Widgets made before the failure remain children of the parent, which
 * deletes them.
 */
#include "widget/edit/s3widgetfactory.h"

#include <core/s3assert.h>
#include <core/s3imageloader.h>
#include <core/s3systemqueries.h>

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <new>

s3WidgetFactory::s3WidgetFactory(QWidget* parent) : m_parent(parent)
{
    ASSERT(1111, parent != nullptr);
}

// Any exception during construction counts as a failure and goes no further. From then on m_ok
// stays false and make returns null without trying.
template <class W>
W* s3WidgetFactory::make(const s3String& objectName)
{
    if (!m_ok)
        return nullptr;
    W* widget = nullptr;
    try {
        widget = new W(m_parent);
    } catch (...) {
        widget = nullptr;
    }
    if (!widget) {
        m_ok = false;
        return nullptr;
    }
    if (!objectName.isEmpty())
        widget->setObjectName(objectName);
    return widget;
}

QLabel* s3WidgetFactory::createLabel(const s3String& text)
{
    QLabel* label = make<QLabel>(s3String());
    if (label)
        label->setText(text);
    return label;
}

QLineEdit* s3WidgetFactory::createLineEdit(const s3String& objectName, const s3String& placeholder)
{
    QLineEdit* edit = make<QLineEdit>(objectName);
    // A placeholder has no shortcut, so the "&" of a label text would be shown as a character.
    if (edit && !placeholder.isEmpty()) {
        s3String text = placeholder;
        s3RemoveMnemonics(text);
        edit->setPlaceholderText(text);
    }
    return edit;
}

QToolButton* s3WidgetFactory::createToolButton(const s3String& objectName, const s3String& imageName)
{
    QToolButton* button = make<QToolButton>(objectName);
    if (button) {
        button->setAutoRaise(true);
        button->setIcon(imageName.isEmpty() ? QIcon() : QIcon(s3LoadPixmap(imageName, false)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return button;
}

QCheckBox* s3WidgetFactory::createCheckBox(const s3String& objectName, const s3String& text)
{
    QCheckBox* box = make<QCheckBox>(objectName);
    if (box)
        box->setText(text);
    return box;
}
