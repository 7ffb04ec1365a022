#pragma once

// The controller of the read-string dialog: one or more input fields and check
// boxes whose last values the dialog builder reads after the dialog has ended
// with OK. Fields made mandatory keep OK disabled while they are empty.

#include "dialog/simpleeventmodel.h"

#include <QMap>
#include <QPointer>

class s3IWidget;

class s3ReadStringEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    explicit s3ReadStringEventModel(bool readOnly = false);
    ~s3ReadStringEventModel() override;

    bool isReadOnly() const { return m_readOnly; }
    void setAnyCharInNumberFields(bool any) { m_anyCharInNumberFields = any; }
    bool anyCharInNumberFields() const { return m_anyCharInNumberFields; }

    // Takes the window's fields and check boxes by name; in read-only mode
    // they become read-only too.
    void initWidgets() override;
    // Makes a field mandatory and follows its edits (not in read-only mode).
    void trackField(const s3String& fieldName);
    bool isMandatory(const s3String& fieldName) const;

    // Keeps a field's latest text, as its edits report it.
    void setFieldText(const s3String& fieldName, const s3String& text);
    // True only for an existing field of a dialog that is not read-only and
    // ended with OK; text stays as it was otherwise.
    bool fieldText(const s3String& fieldName, s3String& text) const;

    // OK with a mandatory field empty focuses that field and keeps the dialog
    // open; every end takes the fields' last values first.
    bool buttonPressed(const s3String& name) override;

private:
    struct Field
    {
        QPointer<QObject> widget;
        bool optional = true;
    };
    void updateOkButton();
    void takeValues();
    s3IWidget* widgetOf(const Field& field) const;

    bool m_readOnly;
    QMap<s3String, s3String> m_fieldTexts;
    QMap<s3String, Field> m_fields;
};
