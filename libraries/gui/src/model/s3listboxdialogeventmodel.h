#pragma once

// The controller of the list selection dialog ("WaehleListboxDialog"): the
// dialog builder reads the chosen rows from it after the dialog has ended.

#include "dialog/simpleeventmodel.h"

#include <QList>
#include <QPointer>

class s3IWidget;

class s3ListBoxDialogEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    s3ListBoxDialogEventModel();
    ~s3ListBoxDialogEventModel() override;

    // The list whose selection the dialog returns.
    void setList(s3IWidget* list);
    // The list's selection; it stays unreadable until the list has given one.
    void setSelectedRows(const QList<int>& rows);
    // False without a list or when the dialog did not end with OK; first is the
    // first selected row, -1 when none.
    bool selectedRows(int& first, QList<int>& rows) const;
    // Makes a row the list's current one (and selects it in a single-selection list).
    void setCurrentRow(int row);

    // Every end takes the list's selection first.
    bool buttonPressed(const s3String& name) override;

private:
    QList<int> listSelection() const;

    QPointer<QObject> m_list;
    bool m_hasList = false;
    QList<int> m_selectedRows;
};
