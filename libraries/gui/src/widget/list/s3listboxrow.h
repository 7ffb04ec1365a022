#pragma once

// One row of a list box as dialogs and the server's list service pass it: the
// texts of its columns, whether it is selected, and whether the first column
// spans the whole row. Its text form is the column texts joined by line feeds.
#include <core/s3string.h>

#include <QStringList>

class s3ListBoxRow
{
public:
    s3ListBoxRow() = default;
    s3ListBoxRow(const QStringList& columns, bool selected, bool firstColumnSpanned)
        : m_columns(columns), m_selected(selected), m_firstColumnSpanned(firstColumnSpanned)
    {
    }
    // Split at every line feed, empty parts kept.
    s3ListBoxRow(const s3String& text, bool selected, bool firstColumnSpanned)
        : m_columns(text.split(QLatin1Char('\n'))), m_selected(selected), m_firstColumnSpanned(firstColumnSpanned)
    {
    }

    void addColumn(const s3String& text) { m_columns.append(text); }
    QStringList& columns() { return m_columns; }
    const QStringList& columns() const { return m_columns; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isFirstColumnSpanned() const { return m_firstColumnSpanned; }
    s3String text() const { return m_columns.join(QLatin1Char('\n')); }

private:
    QStringList m_columns;
    bool m_selected = false;
    bool m_firstColumnSpanned = false;
};
