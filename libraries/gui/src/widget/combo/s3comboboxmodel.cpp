/*
 * Supplies one shared text colour for items whose stored foreground role is not valid.
 */
#include "widget/combo/s3comboboxmodel.h"

QVariant s3ComboBoxModel::data(const QModelIndex& index, int role) const
{
    const QVariant value = QStandardItemModel::data(index, role);
    if (role == Qt::ForegroundRole && !value.isValid() && m_textColor.isValid())
        return m_textColor;
    return value;
}
