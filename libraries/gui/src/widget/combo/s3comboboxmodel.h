#pragma once

// The item model of the Qt combo box: an item without a text colour of its
// own is drawn in the combo box's text colour.
#include <QColor>
#include <QStandardItemModel>

class s3ComboBoxModel : public QStandardItemModel
{
public:
    explicit s3ComboBoxModel(QObject* parent) : QStandardItemModel(parent) {}
    void setTextColor(const QColor& color) { m_textColor = color; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QColor m_textColor;
};
