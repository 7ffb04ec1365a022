#pragma once

// The controller of the list selection dialog ("WaehleListboxDialog"): an
// incremental search over the rows with its colour on the search field, moves
// to the first, last, next and previous matching row and among the selected
// rows, and the current row's selection toggle. The dialog builder reads the
// chosen rows from it after the dialog has ended.

#include "dialog/simpleeventmodel.h"

#include <QHash>
#include <QList>
#include <QPointer>

class s3IWidget;
class s3ListBox;

class s3ListBoxDialogEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    s3ListBoxDialogEventModel();
    ~s3ListBoxDialogEventModel() override;

    // Takes the list "selection" and the search field of the window and
    // follows the field's text and the list's current row.
    void initWidgets() override;
    void recvEvent(s3Event& event) override;
    s3String actionForWidget(s3IWidget* widget) override;

    // The list's selection as the dialog ends; unreadable until a list gave one.
    void setSelectedRows(const QList<int>& rows)
    {
        m_hasList = true;
        m_selectedRows = rows;
    }
    // False without a list or when the dialog did not end with OK; first is the
    // first selected row, -1 when none.
    bool selectedRows(int& first, QList<int>& rows) const;
    // Makes a row the list's current one (and selects it in a single-selection list).
    void setCurrentRow(int row);

    // Every end takes the list's selection first.
    bool buttonPressed(const s3String& name) override;

    // The operations of the dialog's actions; each reports false when it
    // could not act (no list, no row, no match).
    bool goToRow(int row);
    bool search(bool forward, bool fromEdge);
    bool gotoSelectedRow(bool forward);
    bool toggleSelection();
    void focusSearchField();
    int rowCount() const;
    const s3String& toggleText() const { return m_toggleText; }

private:
    s3ListBox* listBox() const;
    s3IWidget* searchField() const;
    void onPatternChanged(const QString& text);
    void updateSearchState();
    void updateToggleAction();

    QPointer<QObject> m_list;
    QPointer<QObject> m_searchField;
    s3String m_pattern;
    s3String m_toggleText;
    // What a pattern's search found, so that a known pattern is not searched again.
    QHash<QString, bool> m_patternFound;
    bool m_hasList = false;
    QList<int> m_selectedRows;
};
