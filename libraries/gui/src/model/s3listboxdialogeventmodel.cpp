/*
 * Saves the selected rows of a list at the moment a button is pressed, so that the caller can read
 * them after the dialog has ended. buttonPressed copies the selection into the model before the
 * base class handles the button, and selectedRows hands out that copy once the result is ID_OK.
 * Native list boxes are asked by window message, Qt trees through their top-level items.
 */
#include "model/s3listboxdialogeventmodel.h"

#include "widget/s3widget.h"

#include <platform/winuser.h>

#include <QTreeWidget>

s3ListBoxDialogEventModel::s3ListBoxDialogEventModel() = default;

s3ListBoxDialogEventModel::~s3ListBoxDialogEventModel() = default;

void s3ListBoxDialogEventModel::setList(s3IWidget* list)
{
    // The QPointer turns null by itself when the widget's object is destroyed, so later calls then
    // find no list.
    m_list = list ? list->qObject() : nullptr;
}

void s3ListBoxDialogEventModel::setSelectedRows(const QList<int>& rows)
{
    // The flag tells an empty selection from one that was never taken: with no rows selected,
    // selectedRows still returns true and first stays -1.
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

QList<int> s3ListBoxDialogEventModel::listSelection() const
{
    QList<int> rows;
    s3IWidget* list = s3IWidgetOf(m_list.data());
    if (list == nullptr)
        return rows;
    if (list->isNativeWindows()) {
        // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected; the check below keeps
        // it out of the rows.
        const int current = int(SendMessageW(reinterpret_cast<HWND>(list->winId()), LB_GETCURSEL, 0, 0));
        if (current >= 0)
            rows.append(current);
        return rows;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(list->qWidget())) {
        // Walking from the top gives the rows in ascending order, so the first one reported is the
        // uppermost.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->isSelected())
                rows.append(i);
    }
    return rows;
}

void s3ListBoxDialogEventModel::setCurrentRow(int row)
{
    s3IWidget* list = s3IWidgetOf(m_list.data());
    if (list == nullptr || row < 0)
        return;
    if (list->isNativeWindows()) {
        SendMessageW(reinterpret_cast<HWND>(list->winId()), LB_SETCURSEL, WPARAM(row), 0);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(list->qWidget())) {
        if (QTreeWidgetItem* item = tree->topLevelItem(row)) {
            // Outside single selection only the current item moves; the rows the user has selected
            // stay as they are.
            tree->setCurrentItem(item, 0, tree->selectionMode() == QAbstractItemView::SingleSelection
                                              ? QItemSelectionModel::ClearAndSelect
                                              : QItemSelectionModel::NoUpdate);
            tree->scrollToItem(item);
        }
    }
}

bool s3ListBoxDialogEventModel::buttonPressed(const s3String& name)
{
    if (s3IWidgetOf(m_list.data()) != nullptr)
        setSelectedRows(listSelection());
    return simpleEventModel::buttonPressed(name);
}
