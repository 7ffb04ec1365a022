#include "model/s3listboxdialogeventmodel.h"

s3ListBoxDialogEventModel::s3ListBoxDialogEventModel() = default;

s3ListBoxDialogEventModel::~s3ListBoxDialogEventModel() = default;

void s3ListBoxDialogEventModel::setSelectedRows(const QList<int>& rows)
{
    m_hasList = true;
    m_selectedRows = rows;
}

bool s3ListBoxDialogEventModel::selectedRows(int& first, QList<int>& rows) const
{
    first = -1;
    rows.clear();
    if (!m_hasList || result() != ID_OK)
        return false;
    rows = m_selectedRows;
    if (!rows.isEmpty())
        first = rows.first();
    return true;
}
