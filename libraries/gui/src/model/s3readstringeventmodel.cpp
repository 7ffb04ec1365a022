/*
 * Keeps the latest text of each input field by name and releases it only for a dialog that ended
 * with OK.
 */
#include "model/s3readstringeventmodel.h"

s3ReadStringEventModel::s3ReadStringEventModel(bool readOnly) : m_readOnly(readOnly) {}

s3ReadStringEventModel::~s3ReadStringEventModel() = default;

void s3ReadStringEventModel::setFieldText(const s3String& fieldName, const s3String& text)
{
    m_fieldTexts.insert(fieldName, text);
}

bool s3ReadStringEventModel::fieldText(const s3String& fieldName, s3String& text) const
{
    const auto it = m_fieldTexts.constFind(fieldName);
    if (it == m_fieldTexts.constEnd() || m_readOnly || result() != ID_OK)
        return false;
    // Written only after the checks, so a caller can put a default in text beforehand.
    text = it.value();
    return true;
}
