#pragma once

// The open list of the Qt combo box: a tree view that can show the columns of
// database objects, without header, root decoration or auto scrolling, as
// wide as its columns need (at most 90 % of the screen).
#include <QTreeView>

class QComboBox;

class s3ComboBoxPopup : public QTreeView
{
public:
    explicit s3ComboBoxPopup(QComboBox* comboBox);

    // Appends top-level columns up to n; the number appended, -1 without model.
    int ensureColumnCount(int n);
    void clearHeaderTexts();
    // Called just before the list opens.
    void adjustWidth();

private:
    QComboBox* m_comboBox;
};
