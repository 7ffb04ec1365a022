#pragma once

// The controller of the read-string dialog: one or more input fields whose last
// texts the dialog builder reads after the dialog has ended with OK.

#include "dialog/simpleeventmodel.h"

#include <QMap>

class s3ReadStringEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    explicit s3ReadStringEventModel(bool readOnly = false);
    ~s3ReadStringEventModel() override;

    bool isReadOnly() const { return m_readOnly; }
    // Keeps a field's latest text, as its edits report it.
    void setFieldText(const s3String& fieldName, const s3String& text);
    // True only for an existing field of a dialog that is not read-only and
    // ended with OK; text stays as it was otherwise.
    bool fieldText(const s3String& fieldName, s3String& text) const;

private:
    bool m_readOnly;
    QMap<s3String, s3String> m_fieldTexts;
};
