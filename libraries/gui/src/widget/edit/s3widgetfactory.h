#pragma once

// Makes plain Qt widgets with object names under one parent, and stops after
// the first that could not be made: every later one is null too, so a caller
// checks once at the end.
#include <core/s3string.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class s3WidgetFactory
{
public:
    explicit s3WidgetFactory(QWidget* parent);

    bool isOk() const { return m_ok; }
    QLabel* createLabel(const s3String& text);
    QLineEdit* createLineEdit(const s3String& objectName, const s3String& placeholder);
    QToolButton* createToolButton(const s3String& objectName, const s3String& imageName);
    QCheckBox* createCheckBox(const s3String& objectName, const s3String& text);

private:
    template <class W>
    W* make(const s3String& objectName);

    QWidget* m_parent;
    bool m_ok = true;
};
